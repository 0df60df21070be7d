#include "foundation/helpers/growingarrays.h"

#include "foundation/errors/steps.h"
#include "platform/errors/apperror.h"

#include <new>

namespace pendrel {

namespace {

constexpr qsizetype kGrowthStep = 1000;

// Grows an array by whole steps of 1000 until `needed` is inside it; a
// failure to get the memory is error 7.
template <class Array>
void checkSize(QStringView procedure, Array& array, int32_t needed)
{
    runProcedure(procedure, u"MISC", [&](Steps& step) {
        qsizetype upper = 0;
        step(10, [&] { upper = array.isEmpty() ? 0 : array.size() - 1; });
        if (step.test(20, [&] { return needed > upper; })) {
            step(30, [&] {
                const qsizetype steps = (needed - upper + kGrowthStep - 1) / kGrowthStep;
                try {
                    array.resize(upper + steps * kGrowthStep + 1);
                } catch (const std::bad_alloc&) {
                    raiseError(7);
                }
            });
        }
    });
}

} // namespace

void CheckSizeLong(QList<int32_t>& array, int32_t needed)
{
    checkSize(u"CheckSizeLong", array, needed);
}

void CheckSizeString(QStringList& array, int32_t needed)
{
    checkSize(u"CheckSizeString", array, needed);
}

} // namespace pendrel
