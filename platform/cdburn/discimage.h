#pragma once

#include <QString>

struct Iso_Image;

namespace pendrel::cdburn {

// How the file system of a disc is made.
struct ImageOptions
{
    bool rockRidge = false;       // names kept in their case and length on Linux
    bool joliet = false;          // names kept for Windows
    bool relaxedIsoNames = false; // the plain ISO 9660 names not cut to 8.3
};

// The file system of a disc that is about to be written: files added to it
// are read from their place when the disc is written.
class DiscImage
{
public:
    DiscImage();
    ~DiscImage();
    DiscImage(const DiscImage&) = delete;
    DiscImage& operator=(const DiscImage&) = delete;

    // Adds the file at `path` to `folder` of the disc ("/" or "\" for its
    // root) under its own name; false when the file cannot be read or the
    // name is taken.
    bool addFile(const QString& path, const QString& folder);

    Iso_Image* image() const { return mImage; }

    ImageOptions options;

private:
    Iso_Image* mImage = nullptr;
};

// Copies the file `nameOnDisc` from the root of the disc in the drive at
// `address` to `target` (a complete copy or none); false when the disc
// cannot be read or holds no such file. The drive is released first.
bool readFileFromDisc(const QString& address, const QString& nameOnDisc, const QString& target);

} // namespace pendrel::cdburn
