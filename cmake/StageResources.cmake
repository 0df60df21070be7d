# Copies the shipped resources (SOURCE) into the staged program folder
# (DESTINATION), leaving out the sources of the help pages that both editions
# share: those pages are written per edition by pendrel_makehelppages.
# Run as: cmake -DSOURCE=... -DDESTINATION=... -P StageResources.cmake
file(COPY ${SOURCE}/ DESTINATION ${DESTINATION} REGEX "/help/common$" EXCLUDE)
