/*
 * Draws picture-editing controls with Dear ImGui: key strips that plot values or show a colour
 * gradient, a colour swatch with a popup editor, and single, grid and list views of images. Images
 * are copied into UiImage, which gets an OpenGL texture the first time it is drawn.
 * ReleaseUiImages only queues those textures and FlushReleasedImages deletes them, so the flush
 * must follow the release with a GL context current. The key strip returns a KeyGesture for this
 * frame's press or drag and keeps the dragged key in the caller's `dragging` between frames. The
 * grid and list return the index clicked, or -1.
 */
#include "platform/ui/picture_controls.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace plat {
namespace {

constexpr float STRIP_MARGIN = 6.0f;   // a key at t 0 or 1 is still whole inside the control
constexpr float MARKER_HEIGHT = 9.0f;  // a bar's markers, below its gradient
constexpr float PICK_RADIUS = 7.0f;    // how near a key a click picks it
constexpr float THUMB = 64.0f;         // a grid's thumbnails
constexpr float CELL_PAD = 4.0f;
constexpr float CELL_WIDTH = 92.0f;     // a thumbnail and a file name of about 13 letters
constexpr float PICKER_WIDTH = 200.0f;  // the colour editor's square and bars
// Marks the selected key and outlines the selected grid cell or list row.
const ImU32 SELECTED = IM_COL32(255, 150, 0, 255);

// Texture names waiting for FlushReleasedImages; ReleaseUiImages only appends here, so nothing is
// deleted before the flush.
std::vector<unsigned> g_released;

ImU32 U32(const ControlColor& c) { return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, c.a)); }
// Drops the colour's alpha, so a bar's marker shows its key's colour fully even when that colour
// is transparent.
ImU32 Opaque(const ControlColor& c) { return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, 1.0f)); }

// Grey squares under what may be transparent.
void Checker(ImDrawList* list, const ImVec2& a, const ImVec2& b, float cell = 6.0f) {
  // Light grey first, then dark squares on alternate cells, each row shifted by one cell: with
  // cell 6, row 0 has dark squares at x 0, 12, … and row 1 at 6, 18, ….
  list->AddRectFilled(a, b, IM_COL32(204, 204, 204, 255));
  // Squares at the right and bottom edges are cut at b, both by the min below and by this clip.
  list->PushClipRect(a, b, true);
  for (float y = a.y; y < b.y; y += cell)
    for (float x = a.x + (static_cast<int>((y - a.y) / cell) % 2 ? cell : 0.0f); x < b.x; x += 2.0f * cell)
      list->AddRectFilled(ImVec2(x, y), ImVec2(std::min(x + cell, b.x), std::min(y + cell, b.y)),
                          IM_COL32(153, 153, 153, 255));
  list->PopClipRect();
}

// The image's texture, made when first needed.
ImTextureID TextureOf(UiImage& image) {
  // Uploads at most once: a non-zero texture skips it, and an image without pixels returns a zero
  // id, which DrawFitted treats as nothing to draw.
  if (image.texture == 0 && image.width > 0 && image.height > 0 && !image.pixels.empty()) {
    GLint bound = 0;
    // The binding in place is saved and restored below, so the upload leaves the caller's GL state
    // as it was.
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // For an opaque image the alpha channel reads as one, so alpha left in the pixels does not let
    // the checker show through.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, image.opaque ? GL_ONE : GL_ALPHA);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Pixels are four bytes each in B, G, R, A order, as MakeUiImage copies them; with four-byte
    // pixels every row is a multiple of four bytes, matching the unpack alignment.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                 image.pixels.data());
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    image.texture = tex;
  }
  return reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(image.texture));
}

// The image's shown part, as large as fits in [a, b] keeping its shape, over a checker.
void DrawFitted(ImDrawList* list, UiImage& image, const ImVec2& a, const ImVec2& b) {
  const float w = b.x - a.x, h = b.y - a.y;
  // An empty or inverted box draws nothing, not even the checker.
  if (w <= 0.0f || h <= 0.0f) return;
  // The shown part's size in image pixels; abs allows uv given in either direction, flipping the
  // image.
  const float partW = std::abs(image.uv[2] - image.uv[0]) * static_cast<float>(image.width);
  const float partH = std::abs(image.uv[3] - image.uv[1]) * static_cast<float>(image.height);
  float sw = w, sh = h;
  if (partW > 0.0f && partH > 0.0f) {
    // The smaller scale fits both sides: a 100×50 box and a 200×200 part give min(0.5, 0.25) =
    // 0.25, so 50×50, centred 25 pixels in from the left. Without a known part size the image
    // fills the box.
    const float scale = std::min(w / partW, h / partH);
    sw = partW * scale;
    sh = partH * scale;
  }
  // Centred, with the corner floored to whole pixels so the image and border are not blurred
  // across two pixels.
  const ImVec2 p(std::floor(a.x + (w - sw) * 0.5f), std::floor(a.y + (h - sh) * 0.5f));
  const ImVec2 q(p.x + sw, p.y + sh);
  Checker(list, p, q);
  if (ImTextureID id = TextureOf(image))
    list->AddImage(id, p, q, ImVec2(image.uv[0], image.uv[1]), ImVec2(image.uv[2], image.uv[3]));
  list->AddRect(p, q, IM_COL32(0, 0, 0, 160));
}

}  // namespace

UiImage MakeUiImage(const ControlImage& image) {
  UiImage out;
  // Without pixels or a size the copy holds no pixels and a zero size, yet still takes uv, caption
  // and opaque; TextureOf never makes a texture for it.
  if (image.pixels && image.width > 0 && image.height > 0) {
    out.width = image.width;
    out.height = image.height;
    // Reads width × height × 4 bytes from the source, which must hold that many.
    out.pixels.assign(image.pixels, image.pixels + static_cast<std::size_t>(image.width) * image.height * 4);
  }
  std::copy(image.uv, image.uv + 4, out.uv);
  out.caption = image.caption;
  out.opaque = image.opaque;
  return out;
}

void ReleaseUiImages(std::vector<UiImage>& images) {
  // Only images drawn since they were made have a texture to queue; the vector is emptied either
  // way.
  for (const UiImage& image : images)
    if (image.texture) g_released.push_back(image.texture);
  images.clear();
}

void FlushReleasedImages() {
  if (g_released.empty()) return;
  glDeleteTextures(static_cast<GLsizei>(g_released.size()), g_released.data());
  g_released.clear();
}

KeyGesture DrawKeyStrip(const KeyStrip& strip, bool plot, int selection, int& dragging, const ImVec2& pos,
                        const ImVec2& size) {
  ImDrawList* list = ImGui::GetWindowDrawList();
  ImGui::SetCursorScreenPos(pos);
  // One invisible button covers the control, so ImGui's active state follows the press and drag
  // across frames; its size is kept at least one pixel each way.
  ImGui::InvisibleButton("##keys", ImVec2(std::max(size.x, 1.0f), std::max(size.y, 1.0f)));
  const ImVec2 end(pos.x + size.x, pos.y + size.y);
  // Keys at t 0 and 1 sit STRIP_MARGIN inside the edges: at pos.x 0 and width 112, X(0) = 6, X(1)
  // = 106 and X(0.5) = 56.
  const float x0 = pos.x + STRIP_MARGIN, x1 = end.x - STRIP_MARGIN;
  // A plot's values 0..top from its bottom up; a bar's gradient above its markers.
  const float yBottom = plot ? end.y - STRIP_MARGIN : end.y - MARKER_HEIGHT;
  const float yTop = plot ? pos.y + STRIP_MARGIN : pos.y;
  // Y maps 0 to yBottom and top to yTop; a top of zero or less counts as 1.
  const float top = strip.top > 0.0f ? strip.top : 1.0f;
  auto X = [&](float t) { return x0 + t * (x1 - x0); };
  auto Y = [&](float v) { return yBottom - (v / top) * (yBottom - yTop); };

  if (plot) {
    list->AddRectFilled(pos, end, ImGui::GetColorU32(ImGuiCol_FrameBg));
    for (float f : {0.0f, 0.5f, 1.0f})
      list->AddLine(ImVec2(x0, Y(top * f)), ImVec2(x1, Y(top * f)), IM_COL32(255, 255, 255, 40));
    const std::size_t n = strip.values.size();
    // The n values are spread evenly over t 0..1 and joined by n−1 segments, each value drawn no
    // higher than top; fewer than two values draw no curve.
    for (std::size_t i = 0; i + 1 < n; ++i) {
      const float ta = static_cast<float>(i) / static_cast<float>(n - 1);
      const float tb = static_cast<float>(i + 1) / static_cast<float>(n - 1);
      list->AddLine(ImVec2(X(ta), Y(std::min(strip.values[i], top))),
                    ImVec2(X(tb), Y(std::min(strip.values[i + 1], top))), IM_COL32(120, 200, 255, 255), 2.0f);
    }
    for (std::size_t k = 0; k < strip.keys.size(); ++k) {
      const ImVec2 c(X(strip.keys[k].t), Y(std::min(strip.keys[k].value, top)));
      const bool sel = static_cast<int>(k) == selection;
      list->AddCircleFilled(c, sel ? 5.0f : 4.0f, sel ? SELECTED : IM_COL32(230, 230, 230, 255));
      list->AddCircle(c, sel ? 5.0f : 4.0f, IM_COL32(0, 0, 0, 255));
    }
    list->AddRect(pos, end, ImGui::GetColorU32(ImGuiCol_Border));
  } else {
    const ImVec2 barA(x0, yTop), barB(x1, yBottom);
    Checker(list, barA, barB);
    const std::size_t n = strip.colors.size();
    // Colours are spread evenly like a plot's values; corners ca, cb, cb, ca make each segment a
    // left-to-right gradient. Fewer than two colours leave only the checker.
    for (std::size_t i = 0; i + 1 < n; ++i) {
      const float xa = X(static_cast<float>(i) / static_cast<float>(n - 1));
      const float xb = X(static_cast<float>(i + 1) / static_cast<float>(n - 1));
      const ImU32 ca = U32(strip.colors[i]), cb = U32(strip.colors[i + 1]);
      list->AddRectFilledMultiColor(ImVec2(xa, yTop), ImVec2(xb, yBottom), ca, cb, cb, ca);
    }
    list->AddRect(barA, barB, IM_COL32(0, 0, 0, 200));
    for (std::size_t k = 0; k < strip.keys.size(); ++k) {
      const float x = X(strip.keys[k].t);
      const bool sel = static_cast<int>(k) == selection;
      // A marker is a triangle below the bar with its tip on the bar's bottom edge.
      const ImVec2 tip(x, yBottom), left(x - 5.0f, end.y - 1.0f), right(x + 5.0f, end.y - 1.0f);
      list->AddTriangleFilled(tip, right, left, Opaque(strip.keys[k].color));
      list->AddTriangle(tip, right, left, sel ? SELECTED : IM_COL32(0, 0, 0, 255), sel ? 2.0f : 1.0f);
      if (sel) list->AddLine(ImVec2(x, yTop), ImVec2(x, yBottom), SELECTED, 1.0f);
    }
  }

  KeyGesture g;
  const ImVec2 mouse = ImGui::GetIO().MousePos;
  // The pointer as t clamped to 0..1 and as a value never below 0 but possibly above top: with top
  // 2 and a 100-pixel span, 25 pixels above yBottom gives 0.5.
  const float t = std::clamp((mouse.x - x0) / std::max(x1 - x0, 1.0f), 0.0f, 1.0f);
  const float value = std::max(0.0f, (yBottom - mouse.y) / std::max(yBottom - yTop, 1.0f) * top);
  // On the press, the key nearest the pointer within PICK_RADIUS is picked, measured in both axes
  // on a plot but only across on a bar; with <= a later key wins a tie. No key near gives Add at
  // the pointer.
  if (ImGui::IsItemActivated()) {
    int nearest = -1;
    float best = PICK_RADIUS;
    for (std::size_t k = 0; k < strip.keys.size(); ++k) {
      const float dx = mouse.x - X(strip.keys[k].t);
      const float dy = plot ? mouse.y - Y(std::min(strip.keys[k].value, top)) : 0.0f;
      const float d = std::sqrt(dx * dx + dy * dy);
      if (d <= best) {
        best = d;
        nearest = static_cast<int>(k);
      }
    }
    // Carries the picked key to later frames; -1 after an Add, so dragging from there reports
    // nothing.
    dragging = nearest;
    if (nearest >= 0) {
      g.kind = KeyGesture::Select;
      g.key = nearest;
    } else {
      g.kind = KeyGesture::Add;
      g.t = t;
      g.value = value;
    }
  } else if (ImGui::IsItemActive() && dragging >= 0) {
    const ImVec2 delta = ImGui::GetIO().MouseDelta;
    if (delta.x != 0.0f || delta.y != 0.0f) {
      g.kind = KeyGesture::Move;
      g.key = dragging;
      g.t = t;
      g.value = value;
    }
  }
  // Once the button is neither pressed nor just pressed, the drag ends.
  if (!ImGui::IsItemActive() && !ImGui::IsItemActivated()) dragging = -1;
  return g;
}

bool DrawColorSwatch(ControlColor& color, const ImVec2& pos, const ImVec2& size, bool& editing) {
  ImGui::SetCursorScreenPos(pos);
  ImVec4 c(color.r, color.g, color.b, color.a);
  if (ImGui::ColorButton("##swatch", c, ImGuiColorEditFlags_AlphaPreviewHalf, size)) ImGui::OpenPopup("##editor");
  bool changed = false;
  // The editor opens below the swatch, kept inside the window.
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  // Placed just below the swatch, moved left so PICKER_WIDTH plus 24 pixels fits in the display
  // but never left of 0; ImGuiCond_Appearing applies it only as the popup opens.
  ImGui::SetNextWindowPos(ImVec2(std::max(0.0f, std::min(pos.x, display.x - PICKER_WIDTH - 24.0f)), pos.y + size.y + 2.0f),
                          ImGuiCond_Appearing);
  if (ImGui::BeginPopup("##editor")) {
    ImGui::SetNextItemWidth(PICKER_WIDTH);
    float rgba[4] = {color.r, color.g, color.b, color.a};
    if (ImGui::ColorPicker4("##picker", rgba,
                            ImGuiColorEditFlags_AlphaBar | ImGuiColorEditFlags_AlphaPreviewHalf |
                                ImGuiColorEditFlags_NoSidePreview | ImGuiColorEditFlags_Float)) {
      // The colour changes only on a frame the picker reports an edit, and `changed` tells the
      // caller.
      color = {rgba[0], rgba[1], rgba[2], rgba[3]};
      changed = true;
    }
    // True while a picker control is held; it is written only on frames the editor is open.
    editing = ImGui::IsAnyItemActive();
    ImGui::EndPopup();
  }
  return changed;
}

void DrawPicture(std::vector<UiImage>& images, const ImVec2& pos, const ImVec2& size) {
  ImDrawList* list = ImGui::GetWindowDrawList();
  const ImVec2 end(pos.x + size.x, pos.y + size.y);
  list->AddRectFilled(pos, end, ImGui::GetColorU32(ImGuiCol_FrameBg));
  list->AddRect(pos, end, ImGui::GetColorU32(ImGuiCol_Border));
  // Only the first image is shown; the bottom `line` pixels are kept for its caption, centred and
  // clipped to the frame.
  if (images.empty()) return;
  UiImage& image = images.front();
  const float line = ImGui::GetFontSize() + 4.0f;
  DrawFitted(list, image, ImVec2(pos.x + 4.0f, pos.y + 4.0f), ImVec2(end.x - 4.0f, end.y - line));
  const ImVec2 textSize = ImGui::CalcTextSize(image.caption.c_str());
  list->PushClipRect(pos, end, true);
  list->AddText(ImVec2(std::floor(pos.x + (size.x - textSize.x) * 0.5f), end.y - line + 1.0f),
                ImGui::GetColorU32(ImGuiCol_Text), image.caption.c_str());
  list->PopClipRect();
}

int DrawPictureGrid(std::vector<UiImage>& images, int selection, const ImVec2& pos, const ImVec2& size) {
  int clicked = -1;
  ImGui::SetCursorScreenPos(pos);
  ImGui::PushStyleColor(ImGuiCol_ChildBg, ImGui::GetColorU32(ImGuiCol_FrameBg));
  ImGui::PushStyleVar(ImGuiStyleVar_ChildBorderSize, 1.0f);
  // A child window, so a grid taller than `size` scrolls inside it.
  if (ImGui::BeginChild("##grid", size, true)) {
    const float line = ImGui::GetFontSize() + 1.0f;
    const float cellW = CELL_WIDTH, cellH = THUMB + 2.0f * line + 2.0f * CELL_PAD;
    // Whole 92-pixel cells that fit across, at least one: 300 pixels give 3 columns.
    const int columns = std::max(1, static_cast<int>(ImGui::GetContentRegionAvail().x / cellW));
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    ImDrawList* list = ImGui::GetWindowDrawList();
    for (std::size_t i = 0; i < images.size(); ++i) {
      // Row-major: with 3 columns, image 7 goes to column 1, row 2.
      const int col = static_cast<int>(i) % columns, row = static_cast<int>(i) / columns;
      const ImVec2 a(origin.x + col * cellW, origin.y + row * cellH), b(a.x + cellW, a.y + cellH);
      ImGui::SetCursorScreenPos(a);
      ImGui::PushID(static_cast<int>(i));
      // Every cell gets its button and hover tooltip; only the drawing below is skipped for cells
      // scrolled out of view.
      if (ImGui::InvisibleButton("##cell", ImVec2(cellW, cellH))) clicked = static_cast<int>(i);
      const bool hovered = ImGui::IsItemHovered();
      if (hovered) ImGui::SetTooltip("%s", images[i].caption.c_str());
      ImGui::PopID();
      if (!ImGui::IsRectVisible(a, b)) continue;
      const bool sel = static_cast<int>(i) == selection;
      if (sel) list->AddRectFilled(a, b, IM_COL32(255, 150, 0, 70));
      else if (hovered) list->AddRectFilled(a, b, ImGui::GetColorU32(ImGuiCol_HeaderHovered));
      const float thumbX = std::floor(a.x + (cellW - THUMB) * 0.5f);
      DrawFitted(list, images[i], ImVec2(thumbX, a.y + CELL_PAD), ImVec2(thumbX + THUMB, a.y + CELL_PAD + THUMB));
      // The caption is "index name": the index on its own line, the name below, cut to the cell.
      const std::string& caption = images[i].caption;
      // Split at the first space: "12 name.png" shows "12" over "name.png"; without a space the
      // second line is empty.
      const auto space = caption.find(' ');
      const std::string first = caption.substr(0, space);
      const std::string second = space == std::string::npos ? std::string() : caption.substr(space + 1);
      list->PushClipRect(a, b, true);
      const float ty = a.y + CELL_PAD + THUMB + 1.0f;
      list->AddText(ImVec2(a.x + CELL_PAD, ty), ImGui::GetColorU32(ImGuiCol_Text), first.c_str());
      list->AddText(ImVec2(a.x + CELL_PAD, ty + line), ImGui::GetColorU32(ImGuiCol_Text), second.c_str());
      list->PopClipRect();
      if (sel) list->AddRect(a, b, SELECTED, 0.0f, 0, 2.0f);
    }
    // The cursor is moved below the last row and a dummy item placed there, so the scroll range
    // covers every row: 7 images in 3 columns give 3 rows.
    const int rows = (static_cast<int>(images.size()) + columns - 1) / columns;
    ImGui::SetCursorScreenPos(ImVec2(origin.x, origin.y + rows * cellH));
    ImGui::Dummy(ImVec2(1.0f, 1.0f));
  }
  ImGui::EndChild();
  ImGui::PopStyleVar();
  ImGui::PopStyleColor();
  return clicked;
}

int DrawPictureList(std::vector<UiImage>& images, int selection, const ImVec2& pos, const ImVec2& size,
                    float rowHeight) {
  int clicked = -1;
  ImDrawList* list = ImGui::GetWindowDrawList();
  const ImVec2 end(pos.x + size.x, pos.y + size.y);
  list->AddRectFilled(pos, end, ImGui::GetColorU32(ImGuiCol_FrameBg));
  const float h = std::max(rowHeight, 1.0f);
  // The thumbnail is a square one pixel inside the row at the top, bottom and left.
  const float thumb = std::max(1.0f, h - 2.0f);
  // Columns: the first part (an index) narrow, the last (a short word) at the right, the rest between.
  const float firstWidth = ImGui::CalcTextSize("00").x + 8.0f;
  const float lastWidth = std::min(size.x * 0.3f, ImGui::CalcTextSize("MMMMMMMM").x);
  list->PushClipRect(pos, end, true);
  for (std::size_t i = 0; i < images.size(); ++i) {
    // Row tops are rounded to whole pixels; the first row starting at or below the bottom ends the
    // loop, so later rows get no button.
    const ImVec2 a(pos.x, pos.y + std::round(static_cast<float>(i) * h)), b(end.x, a.y + h);
    if (a.y >= end.y) break;
    ImGui::SetCursorScreenPos(a);
    ImGui::PushID(static_cast<int>(i));
    if (ImGui::InvisibleButton("##row", ImVec2(std::max(size.x, 1.0f), h))) clicked = static_cast<int>(i);
    const bool hovered = ImGui::IsItemHovered();
    ImGui::PopID();
    const bool sel = static_cast<int>(i) == selection;
    if (sel) list->AddRectFilled(a, b, IM_COL32(255, 150, 0, 70));
    else if (hovered) list->AddRectFilled(a, b, ImGui::GetColorU32(ImGuiCol_HeaderHovered));
    DrawFitted(list, images[i], ImVec2(a.x + 2.0f, a.y + 1.0f), ImVec2(a.x + 2.0f + thumb, a.y + 1.0f + thumb));
    std::vector<std::string> parts;
    const std::string& caption = images[i].caption;
    // Split at every tab: "3\tname\tword" gives three parts, and a caption without tabs gives one.
    for (std::size_t from = 0;;) {
      const auto tab = caption.find('\t', from);
      parts.push_back(caption.substr(from, tab == std::string::npos ? std::string::npos : tab - from));
      if (tab == std::string::npos) break;
      from = tab + 1;
    }
    const float ty = std::floor(a.y + (h - ImGui::GetFontSize()) * 0.5f);
    const ImU32 text = ImGui::GetColorU32(ImGuiCol_Text);
    float x = a.x + thumb + 6.0f;
    for (std::size_t k = 0; k < parts.size(); ++k) {
      // One part fills the row; the first of several is firstWidth wide; the last of two or more
      // takes the right column, lastWidth wide; parts between run up to that column. With
      // "3\tname", "name" lands in the right column.
      const bool last = k + 1 == parts.size() && k > 0;
      const float right = last ? b.x - 2.0f
                          : k == 0 && parts.size() > 1 ? x + firstWidth
                                                       : (parts.size() > 2 ? b.x - lastWidth - 6.0f : b.x - 2.0f);
      const float left = last ? b.x - lastWidth : x;
      // Each part is clipped to its column; max keeps the clip rect from turning inside out when
      // the row is narrow.
      list->PushClipRect(ImVec2(left, a.y), ImVec2(std::max(left, right), b.y), true);
      list->AddText(ImVec2(left, ty), text, parts[k].c_str());
      list->PopClipRect();
      x = right + 6.0f;
    }
    if (sel) list->AddRect(a, b, SELECTED, 0.0f, 0, 2.0f);
  }
  list->PopClipRect();
  list->AddRect(pos, end, ImGui::GetColorU32(ImGuiCol_Border));
  ImGui::SetCursorScreenPos(pos);
  return clicked;
}

}  // namespace plat
