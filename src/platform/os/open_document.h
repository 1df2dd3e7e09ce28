// Opens a document for viewing with the desktop's default application for
// its type. The path travels as a file URL argument to the desktop's opener;
// no command interpreter sees it, so no character of it can run anything.
#pragma once

#include <functional>
#include <string>

namespace plat {

// `path` relative to the working directory or absolute. False when the
// opener could not be started or reported failure.
bool OpenDocument(const std::string& path);

// The file URL for a path: absolute, every byte outside the unreserved set
// and '/' percent-encoded.
std::string FileUrlOf(const std::string& path);

// Tests see the URL instead of a viewer opening; null restores the opener.
void SetDocumentOpenerForTesting(std::function<bool(const std::string& url)> opener);

}  // namespace plat
