// The files of an RTFD package and the image conversions of pictures: what
// the reader and writer do with attachments.
//
// An attachment is one file directly inside the package folder. Its name
// comes from a document or an object, so it is checked before any use: an
// empty name, "." or "..", or one holding "/" or a NUL names no attachment,
// and a file that is a symbolic link leading out of the package is never
// read or written.
#pragma once

#include "platform/files.h"
#include "platform/mactypes.h"

#include <string>
#include <string_view>

namespace rtfattach {

// Whether name (the bytes of a file name on disk) can name an attachment.
bool validname(std::string_view name);

// The path of the attachment name in the folder of base (its volume and
// parent folder). 0 when the file exists inside the package; fnfErr when
// there is none (path is where it would be made); another error when the
// name is not valid, the folder is missing, or the file leads out of it.
[[nodiscard]] OSErr locate(const FSSpec& base, std::string_view name, std::string* path);

// The FSSpec of an existing file at path.
[[nodiscard]] OSErr specof(const std::string& path, FSSpec* spec);
// The Finder type of the file at path (0 when it has none).
OSType filetype(const std::string& path);
// The whole file into a new handle.
[[nodiscard]] OSErr readfile(const std::string& path, Handle* data);
// A new file at path (which must not exist), with a Finder type (0 for none).
[[nodiscard]] OSErr createfile(const std::string& path, OSType type);
// The file's contents become bytes.
[[nodiscard]] OSErr writefile(const std::string& path, const void* bytes, Size count);

} // namespace rtfattach

// Image data of a format (a file type such as 'JPEG') as a new picture;
// RTFException -93707 when no importer takes it, or the importer's error.
Handle ConvertGraphicsToPICT(Handle data, unsigned long type);
Handle ConvertGraphicsToPICT(const FSRef& file, unsigned long type);
Handle ConvertGraphicsToPICT(const FSSpec& file, unsigned long type);
// The file's contents become the picture in the format; RTFException -93706
// when no exporter makes it, or the exporter's error.
void ConvertPICTToGraphics(Handle picture, FSSpec file, unsigned long format);
