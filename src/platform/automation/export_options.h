// The command line of an export: the --export switch with its kind and path,
// and the switches that frame it (--export-size, --export-frames,
// --export-every, --export-warmup, --export-scene, --background, --camera).
// Every value is checked here, so a bad one stops the run before anything is
// drawn, with one line naming the switch.
#pragma once

#include <string>
#include <string_view>

#include "platform/os/options.h"

namespace plat {

// Whether `name` is one of the export's switches that take a value.
bool IsExportValueSwitch(std::string_view name);

// Applies one of those switches; the error (one line naming the switch), else empty.
std::string ApplyExportValue(std::string_view name, std::string_view value, ExportOptions& out);

// --export's kind (frames, sheet, gif); the error, else empty.
std::string ApplyExportKind(std::string_view value, ExportOptions& out);

// Checks the switches together once the whole line is read: a framing
// switch (the first one given, else empty) without --export, --frames beside it, a sheet too large to
// write. The error, else empty.
std::string CheckExportOptions(const Options& options, const std::string& framingSwitch);

// Sprite-sheet layout: the columns and rows of a grid for `frames` frames,
// as near square as whole frames allow.
void SheetGrid(int frames, int& columns, int& rows);

// The largest side of a frame and of a sprite sheet, in pixels.
constexpr int EXPORT_MAX_SIDE = 4096;
constexpr int SHEET_MAX_SIDE = 16384;

}  // namespace plat
