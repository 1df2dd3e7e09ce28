/*
 * Edits the look part of an emitter's extras for every open copy of the extras panel. ApplyLook
 * routes a control's notification by id range to the gradient, the size curve or the remaining
 * fields, and each changes the caller's EmitterExtras and may set a message. CanonicalLook then
 * brings keys, colours, rotation and flipbook into range, and FillLook shows the result. The key
 * helpers keep keys sorted by t with at least KEY_GAP between neighbours. g_previews remembers,
 * per dialog, the texture its preview holds, so StepLookPreview sends pixels again only on a
 * change or when forced.
 */
#include "editor/panels/extras_look.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "editor/panels/panel_copies.h"
#include "editor/panels/panel_fields.h"
#include "glfx/look.h"
#include "particle/particle.h"
#include "platform/os/language.h"

namespace {

using glfx::ColorKey;
using glfx::EmitterExtras;
using glfx::SizeKey;

// These ids follow the extras panel's own, which end at 1035. IsLookControl can therefore tell the
// two apart by range alone. ApplyLook sends 1036..1045 to the gradient, 1052..1057 to the curve,
// and everything else, the random colour 1046..1051 included, to ApplyRest.
constexpr int IDC_HAS_GRADIENT = 1036;
constexpr int IDC_GRADIENT = 1037;
constexpr int IDC_ADD_KEY = 1038;
constexpr int IDC_REMOVE_KEY = 1039;
constexpr int IDC_KEY_T = 1040;
constexpr int IDC_KEY_R = 1041;  // 1041 .. 1044: r, g, b, a
constexpr int IDC_KEY_SWATCH = 1045;
constexpr int IDC_HAS_COLOR_RANDOM = 1046;
constexpr int IDC_RANDOM_R = 1047;  // 1047 .. 1050: r, g, b, a
constexpr int IDC_RANDOM_SWATCH = 1051;
constexpr int IDC_HAS_SIZE = 1052;
constexpr int IDC_SIZE_CURVE = 1053;
constexpr int IDC_ADD_POINT = 1054;
constexpr int IDC_REMOVE_POINT = 1055;
constexpr int IDC_POINT_T = 1056;
constexpr int IDC_POINT_VALUE = 1057;
constexpr int IDC_HAS_ROTATION = 1058;
constexpr int IDC_START_MIN = 1059;
constexpr int IDC_START_MAX = 1060;
constexpr int IDC_SPIN_MIN = 1061;
constexpr int IDC_SPIN_MAX = 1062;
constexpr int IDC_HAS_FLIPBOOK = 1063;
constexpr int IDC_COLUMNS = 1064;
constexpr int IDC_ROWS = 1065;
constexpr int IDC_FPS = 1066;
constexpr int IDC_RANDOM_START = 1067;
constexpr int IDC_FLIPBOOK_LOOP = 1068;
constexpr int IDC_PREVIEW = 1069;
// IsLookControl tests this closed range, so a new look control has to lie between these two ids.
constexpr int IDC_LOOK_FIRST = IDC_HAS_GRADIENT, IDC_LOOK_LAST = IDC_PREVIEW;

// Neighbouring keys are at least this far apart along t.
constexpr float KEY_GAP = 0.001f;
// Samples of a gradient or curve across the bar or plot.
constexpr int STRIP_SAMPLES = 64;

// What each copy's preview shows: its texture (null: none) and the grid cut from it.
struct Preview {
  // Only compared with the texture about to be shown; a different address makes StepLookPreview
  // send the image again.
  const void* texture = nullptr;
  int columns = 0, rows = 0;
};
// One entry per dialog handle, created through operator[] by the first StepLookPreview call for
// that copy.
std::map<plat::HWND, Preview> g_previews;

// NaN maps to lo instead of spreading. For example, ClampF(NaN, 0, 1) is 0 and ClampF(1.5, 0, 1)
// is 1.
float ClampF(float v, float lo, float hi) { return std::isnan(v) ? lo : std::min(std::max(v, lo), hi); }
// NaN becomes 0 and the infinities become ±DBL_MAX, so the rotation values stored are always
// finite.
double FiniteD(double v) { return std::isnan(v) ? 0.0 : std::min(std::max(v, -DBL_MAX), DBL_MAX); }

// Empties the fields first..last except `keep`, the one being typed in, so its text survives the
// refill.
void ShowBlank(plat::HWND hDlg, int keep, int first, int last) {
  for (int id = first; id <= last; ++id)
    if (id != keep) plat::SetDlgItemTextA(hDlg, id, "");
}
// The key strip controls answer the list-box selection messages. The result is the chosen key's
// index, or negative when no key is chosen.
int Selected(plat::HWND hDlg, int id) {
  return static_cast<int>(plat::SendMessageA(plat::GetDlgItem(hDlg, id), plat::LB_GETCURSEL, 0, 0));
}
void Select(plat::HWND hDlg, int id, int row) {
  plat::SendMessageA(plat::GetDlgItem(hDlg, id), plat::LB_SETCURSEL, static_cast<plat::WPARAM>(row), 0);
}

// Component-wise copies between the glfx colour and the control's colour type; no clamping happens
// here.
plat::ControlColor ToControl(const glfx::Color& c) { return {c.r, c.g, c.b, c.a}; }
glfx::Color FromControl(const plat::ControlColor& c) { return {c.r, c.g, c.b, c.a}; }

// The bar shows the gradient exactly as the particles take it.
void ShowGradient(plat::HWND hDlg, const EmitterExtras& x) {
  // Handles go at each key's t with value 0. The bar's fill is STRIP_SAMPLES colours taken at t =
  // i / 63, which runs from 0 to 1 inclusive.
  plat::KeyStrip strip;
  for (int i = 0; i < x.colorKeyCount; ++i)
    strip.keys.push_back({x.colorKeys[i].t, 0.0f, ToControl(x.colorKeys[i].color)});
  for (int i = 0; i < STRIP_SAMPLES; ++i) {
    const double t = static_cast<double>(i) / (STRIP_SAMPLES - 1);
    // With no keys, the bar is filled with transparent black; this is how an unchecked gradient
    // looks.
    strip.colors.push_back(x.colorKeyCount > 0 ? ToControl(glfx::GradientAt(x.colorKeys, x.colorKeyCount, t))
                                               : plat::ControlColor{0.0f, 0.0f, 0.0f, 0.0f});
  }
  plat::SetKeyStrip(plat::GetDlgItem(hDlg, IDC_GRADIENT), strip);
}

// The plot's top: 2, or the next power of two above the highest point, so it
// stays put while a point is dragged within it.
float PlotTop(const EmitterExtras& x) {
  // Worked: a highest value of 7.5 doubles the top 2 → 4 → 8 → 16, because 7.5 exceeds 0.9 × 8 =
  // 7.2. A highest value of 3 stops at 4. The FLT_MAX / 2 bound stops the doubling before it can
  // overflow to infinity.
  float top = 2.0f;
  for (int i = 0; i < x.sizeKeyCount; ++i)
    while (x.sizeKeys[i].value > top * 0.9f && top < FLT_MAX / 2.0f) top *= 2.0f;
  return top;
}

void ShowCurve(plat::HWND hDlg, const EmitterExtras& x) {
  plat::KeyStrip strip;
  strip.top = PlotTop(x);
  for (int i = 0; i < x.sizeKeyCount; ++i) strip.keys.push_back({x.sizeKeys[i].t, x.sizeKeys[i].value, {}});
  // Without points only the empty plot is drawn, so CurveAt is called only when there is at least
  // one key.
  if (x.sizeKeyCount > 0)
    for (int i = 0; i < STRIP_SAMPLES; ++i)
      strip.values.push_back(glfx::CurveAt(x.sizeKeys, x.sizeKeyCount, static_cast<double>(i) / (STRIP_SAMPLES - 1)));
  plat::SetKeyStrip(plat::GetDlgItem(hDlg, IDC_SIZE_CURVE), strip);
}

// Where key `k` of `count` may go: strictly between its neighbours.
template <class Key>
float BetweenNeighbours(const Key* keys, int count, int k, float t) {
  // Worked: with keys at 0, 0.5 and 1 and k = 1, lo is 0.001 and hi is 0.999, so dragging the key
  // to 1.2 leaves it at 0.999. max(lo, hi) keeps the range non-empty when the neighbours are
  // already closer than two gaps.
  const float lo = k > 0 ? keys[k - 1].t + KEY_GAP : 0.0f;
  const float hi = k + 1 < count ? keys[k + 1].t - KEY_GAP : 1.0f;
  return ClampF(t, lo, std::max(lo, hi));
}

// Inserts a key at `t` unless one is already there; its index, or -1.
template <class Key>
int InsertKey(Key* keys, std::int32_t& count, float t, const Key& key) {
  // The caller must leave room for one more key; every call site checks the count against
  // CURVE_KEYS_MAX first. `at` becomes the first key that is not before t.
  int at = 0;
  while (at < count && keys[at].t < t) ++at;
  // A key within KEY_GAP on either side refuses the insert. Worked: with keys at 0 and 1, t = 0.5
  // gives at = 1, the old second key moves to index 2 and count becomes 3. t = 0.0005 is refused
  // because of the key at 0.
  if ((at < count && keys[at].t - t < KEY_GAP) || (at > 0 && t - keys[at - 1].t < KEY_GAP)) return -1;
  for (int i = count; i > at; --i) keys[i] = keys[i - 1];
  keys[at] = key;
  // The stored t is the one that passed the gap test, whatever t the passed key carried.
  keys[at].t = t;
  ++count;
  return at;
}

// Where "add" puts a key: halfway to the next key after the chosen one (the
// one before for the last), or halfway across the widest gap.
template <class Key>
float NewKeyT(const Key* keys, int count, int chosen) {
  // Expects at least two keys; both add paths refuse an empty list before calling. Worked: with
  // keys 0, 0.2 and 1 and the last key chosen, the pair (0.2, 1) is used and the result is 0.6.
  // When the chosen pair is narrower than two gaps, or nothing is chosen, the widest gap is split
  // instead; here that is also 0.6.
  if (chosen >= 0 && chosen < count) {
    const int a = chosen + 1 < count ? chosen : chosen - 1;
    if (keys[a + 1].t - keys[a].t >= 2.0f * KEY_GAP) return 0.5f * (keys[a].t + keys[a + 1].t);
  }
  int widest = 0;
  for (int i = 1; i + 1 < count; ++i)
    if (keys[i + 1].t - keys[i].t > keys[widest + 1].t - keys[widest].t) widest = i;
  return 0.5f * (keys[widest].t + keys[widest + 1].t);
}

template <class Key>
void RemoveKey(Key* keys, std::int32_t& count, int k) {
  // Shifts the keys after k down by one, then resets the freed last slot to Key{}. This keeps the
  // slots past the count at their defaults, as CanonicalKeys does.
  for (int i = k; i + 1 < count; ++i) keys[i] = keys[i + 1];
  --count;
  keys[count] = Key{};
}

// Keys in canonical form: 0 or 2..8 of them, t within 0..1 and strictly
// rising (sorted, then pushed apart), those past the count at their defaults.
template <class Key>
void CanonicalKeys(Key* keys, std::int32_t& count) {
  // A count below CURVE_KEYS_MIN collapses to no keys at all, and a count above CURVE_KEYS_MAX is
  // cut down to the maximum.
  count = count < glfx::CURVE_KEYS_MIN ? 0 : std::min(count, static_cast<std::int32_t>(glfx::CURVE_KEYS_MAX));
  for (int i = 0; i < count; ++i) keys[i].t = ClampF(keys[i].t, 0.0f, 1.0f);
  // stable_sort keeps keys with equal t in their old order, so the push-apart below moves the
  // later of them.
  std::stable_sort(keys, keys + count, [](const Key& a, const Key& b) { return a.t < b.t; });
  // The forward pass makes each t at least KEY_GAP above the one before it. The backward pass then
  // pulls the keys back under 1 with the same gap. Worked: two keys both at 1 become 1 and 1.001
  // after the forward pass, then 0.999 and 1 after the backward pass.
  for (int i = 1; i < count; ++i) keys[i].t = std::max(keys[i].t, keys[i - 1].t + KEY_GAP);
  for (int i = count - 1; i >= 0; --i)
    keys[i].t = std::min(keys[i].t, i + 1 < count ? keys[i + 1].t - KEY_GAP : 1.0f);
  // Slots past the count go back to their defaults, so a removed or cut key leaves nothing behind.
  for (int i = count; i < glfx::CURVE_KEYS_MAX; ++i) keys[i] = Key{};
}

glfx::Color ClampColor(const glfx::Color& c) {
  return {ClampF(c.r, 0.0f, 1.0f), ClampF(c.g, 0.0f, 1.0f), ClampF(c.b, 0.0f, 1.0f), ClampF(c.a, 0.0f, 1.0f)};
}

// The two keys a gradient or curve starts with: white from opaque to clear; size 1 throughout.
void StartGradient(EmitterExtras& x) {
  x.colorKeyCount = 2;
  x.colorKeys[0] = {0.0f, {1.0f, 1.0f, 1.0f, 1.0f}};
  x.colorKeys[1] = {1.0f, {1.0f, 1.0f, 1.0f, 0.0f}};
}
void StartCurve(EmitterExtras& x) {
  x.sizeKeyCount = 2;
  x.sizeKeys[0] = {0.0f, 1.0f};
  x.sizeKeys[1] = {1.0f, 1.0f};
}

// Handles the gradient's controls. k is the key chosen in the bar, and `chosen` says whether k
// indexes a real key. Besides real changes, a selection change also returns true.
bool ApplyGradient(plat::HWND hDlg, int id, int code, EmitterExtras& x, const char*& message) {
  const int k = Selected(hDlg, IDC_GRADIENT);
  const bool chosen = k >= 0 && k < x.colorKeyCount;
  switch (id) {
    case IDC_HAS_GRADIENT:
      // Switching the gradient on always restarts from the two default keys and selects the first,
      // so any earlier keys are discarded. Switching it off only zeroes the count; CanonicalKeys
      // then clears the slots.
      if (IsPanelChecked(hDlg, id)) {
        StartGradient(x);
        ShowGradient(hDlg, x);
        Select(hDlg, IDC_GRADIENT, 0);
      } else {
        x.colorKeyCount = 0;
      }
      return true;
    case IDC_GRADIENT: {
      if (code == plat::LBN_SELCHANGE) return true;  // the fields show the chosen key
      float t = 0.0f, value = 0.0f;
      // The control reports the dragged or clicked point as t and value. The gradient uses only t.
      plat::GetControlPoint(plat::GetDlgItem(hDlg, id), t, value);
      // A move with no chosen key falls through to the add test below and is refused there.
      if (code == plat::KN_MOVE && chosen) {
        x.colorKeys[k].t = BetweenNeighbours(x.colorKeys, x.colorKeyCount, k, t);
        return true;
      }
      if (code != plat::KN_ADD || x.colorKeyCount == 0) return false;
      if (x.colorKeyCount >= glfx::CURVE_KEYS_MAX) {
        message = "キーは 8 個までです";
        return false;
      }
      // The new key takes the colour the gradient already has at t, so adding it leaves the bar
      // looking the same.
      const ColorKey key{t, glfx::GradientAt(x.colorKeys, x.colorKeyCount, t)};
      const int at = InsertKey(x.colorKeys, x.colorKeyCount, t, key);
      // -1 means a key already sits within KEY_GAP of the click; nothing changes and no message is
      // set.
      if (at < 0) return false;
      ShowGradient(hDlg, x);
      Select(hDlg, IDC_GRADIENT, at);
      return true;
    }
    case IDC_ADD_KEY: {
      if (x.colorKeyCount == 0) {
        message = "先に「寿命で色を変える」をオンにしてください";
        return false;
      }
      if (x.colorKeyCount >= glfx::CURVE_KEYS_MAX) {
        message = "キーは 8 個までです";
        return false;
      }
      // k may be -1 here; NewKeyT then splits the widest gap.
      const float t = NewKeyT(x.colorKeys, x.colorKeyCount, k);
      const int at = InsertKey(x.colorKeys, x.colorKeyCount, t, ColorKey{t, glfx::GradientAt(x.colorKeys, x.colorKeyCount, t)});
      if (at < 0) {
        message = "キーの間が狭すぎて加えられません";
        return false;
      }
      ShowGradient(hDlg, x);
      Select(hDlg, IDC_GRADIENT, at);
      return true;
    }
    case IDC_REMOVE_KEY:
      if (!chosen) {
        message = "削除するキーをバーで選んでください";
        return false;
      }
      // Removal is refused at CURVE_KEYS_MIN, so a gradient that is switched on never drops below
      // the canonical minimum.
      if (x.colorKeyCount <= glfx::CURVE_KEYS_MIN) {
        message = "キーは 2 個より少なくできません";
        return false;
      }
      RemoveKey(x.colorKeys, x.colorKeyCount, k);
      ShowGradient(hDlg, x);
      // The selection keeps its index, or moves to the new last key when the removed key was the
      // last one.
      Select(hDlg, IDC_GRADIENT, std::min(k, x.colorKeyCount - 1));
      return true;
    case IDC_KEY_T:
      if (!chosen) return false;
      // A typed t is held between the neighbours, so a typed value can never reorder the keys.
      x.colorKeys[k].t = BetweenNeighbours(x.colorKeys, x.colorKeyCount, k, ReadPanelFloat(hDlg, id));
      return true;
    case IDC_KEY_R:
    case IDC_KEY_R + 1:
    case IDC_KEY_R + 2:
    case IDC_KEY_R + 3: {
      if (!chosen) return false;
      // Indexed by id - IDC_KEY_R. No clamping happens here; CanonicalLook later brings each
      // component into 0..1.
      float* c[] = {&x.colorKeys[k].color.r, &x.colorKeys[k].color.g, &x.colorKeys[k].color.b, &x.colorKeys[k].color.a};
      *c[id - IDC_KEY_R] = ReadPanelFloat(hDlg, id);
      return true;
    }
    case IDC_KEY_SWATCH:
      if (!chosen) return false;
      x.colorKeys[k].color = FromControl(plat::GetControlColor(plat::GetDlgItem(hDlg, id)));
      return true;
    default: return false;
  }
}

// Works like ApplyGradient, but for size points, which carry a value as well as t.
bool ApplyCurve(plat::HWND hDlg, int id, int code, EmitterExtras& x, const char*& message) {
  const int k = Selected(hDlg, IDC_SIZE_CURVE);
  const bool chosen = k >= 0 && k < x.sizeKeyCount;
  switch (id) {
    case IDC_HAS_SIZE:
      if (IsPanelChecked(hDlg, id)) {
        StartCurve(x);
        ShowCurve(hDlg, x);
        Select(hDlg, IDC_SIZE_CURVE, 0);
      } else {
        x.sizeKeyCount = 0;
      }
      return true;
    case IDC_SIZE_CURVE: {
      if (code == plat::LBN_SELCHANGE) return true;
      float t = 0.0f, value = 0.0f;
      plat::GetControlPoint(plat::GetDlgItem(hDlg, id), t, value);
      if (code == plat::KN_MOVE && chosen) {
        x.sizeKeys[k].t = BetweenNeighbours(x.sizeKeys, x.sizeKeyCount, k, t);
        // The dragged value is taken as it comes; CanonicalLook clamps it to 0..FLT_MAX.
        x.sizeKeys[k].value = value;
        return true;
      }
      if (code != plat::KN_ADD || x.sizeKeyCount == 0) return false;
      if (x.sizeKeyCount >= glfx::CURVE_KEYS_MAX) {
        message = "点は 8 個までです";
        return false;
      }
      // A clicked point keeps the value that was clicked. The add button below instead takes the
      // curve's own value at t.
      const int at = InsertKey(x.sizeKeys, x.sizeKeyCount, t, SizeKey{t, value});
      if (at < 0) return false;
      ShowCurve(hDlg, x);
      Select(hDlg, IDC_SIZE_CURVE, at);
      return true;
    }
    case IDC_ADD_POINT: {
      if (x.sizeKeyCount == 0) {
        message = "先に「寿命で大きさを変える」をオンにしてください";
        return false;
      }
      if (x.sizeKeyCount >= glfx::CURVE_KEYS_MAX) {
        message = "点は 8 個までです";
        return false;
      }
      const float t = NewKeyT(x.sizeKeys, x.sizeKeyCount, k);
      const int at = InsertKey(x.sizeKeys, x.sizeKeyCount, t, SizeKey{t, glfx::CurveAt(x.sizeKeys, x.sizeKeyCount, t)});
      if (at < 0) {
        message = "点の間が狭すぎて加えられません";
        return false;
      }
      ShowCurve(hDlg, x);
      Select(hDlg, IDC_SIZE_CURVE, at);
      return true;
    }
    case IDC_REMOVE_POINT:
      if (!chosen) {
        message = "削除する点をグラフで選んでください";
        return false;
      }
      if (x.sizeKeyCount <= glfx::CURVE_KEYS_MIN) {
        message = "点は 2 個より少なくできません";
        return false;
      }
      RemoveKey(x.sizeKeys, x.sizeKeyCount, k);
      ShowCurve(hDlg, x);
      Select(hDlg, IDC_SIZE_CURVE, std::min(k, x.sizeKeyCount - 1));
      return true;
    case IDC_POINT_T:
      if (!chosen) return false;
      x.sizeKeys[k].t = BetweenNeighbours(x.sizeKeys, x.sizeKeyCount, k, ReadPanelFloat(hDlg, id));
      return true;
    case IDC_POINT_VALUE:
      if (!chosen) return false;
      x.sizeKeys[k].value = ReadPanelFloat(hDlg, id);
      return true;
    default: return false;
  }
}

// Handles the controls without keys. Each field writes only its own member. Each check box also
// reads every field of its group, so switching a group on takes what its fields currently show.
bool ApplyRest(plat::HWND hDlg, int id, EmitterExtras& x) {
  switch (id) {
    case IDC_HAS_COLOR_RANDOM:
      x.hasColorRandom = IsPanelChecked(hDlg, id);
      x.colorRandom = {ReadPanelFloat(hDlg, IDC_RANDOM_R), ReadPanelFloat(hDlg, IDC_RANDOM_R + 1), ReadPanelFloat(hDlg, IDC_RANDOM_R + 2),
                       ReadPanelFloat(hDlg, IDC_RANDOM_R + 3)};
      return true;
    case IDC_RANDOM_R: x.colorRandom.r = ReadPanelFloat(hDlg, id); return true;
    case IDC_RANDOM_R + 1: x.colorRandom.g = ReadPanelFloat(hDlg, id); return true;
    case IDC_RANDOM_R + 2: x.colorRandom.b = ReadPanelFloat(hDlg, id); return true;
    case IDC_RANDOM_R + 3: x.colorRandom.a = ReadPanelFloat(hDlg, id); return true;
    case IDC_RANDOM_SWATCH: x.colorRandom = FromControl(plat::GetControlColor(plat::GetDlgItem(hDlg, id))); return true;
    case IDC_HAS_ROTATION:
      x.hasRotation = IsPanelChecked(hDlg, id);
      x.rotation.start[0] = ReadPanelDouble(hDlg, IDC_START_MIN);
      x.rotation.start[1] = ReadPanelDouble(hDlg, IDC_START_MAX);
      x.rotation.spin[0] = ReadPanelDouble(hDlg, IDC_SPIN_MIN);
      x.rotation.spin[1] = ReadPanelDouble(hDlg, IDC_SPIN_MAX);
      return true;
    case IDC_START_MIN: x.rotation.start[0] = ReadPanelDouble(hDlg, id); return true;
    case IDC_START_MAX: x.rotation.start[1] = ReadPanelDouble(hDlg, id); return true;
    case IDC_SPIN_MIN: x.rotation.spin[0] = ReadPanelDouble(hDlg, id); return true;
    case IDC_SPIN_MAX: x.rotation.spin[1] = ReadPanelDouble(hDlg, id); return true;
    case IDC_HAS_FLIPBOOK:
      x.hasFlipbook = IsPanelChecked(hDlg, id);
      x.flipbook.columns = ReadPanelInt(hDlg, IDC_COLUMNS);
      x.flipbook.rows = ReadPanelInt(hDlg, IDC_ROWS);
      x.flipbook.fps = ReadPanelDouble(hDlg, IDC_FPS);
      x.flipbook.randomStart = IsPanelChecked(hDlg, IDC_RANDOM_START);
      x.flipbook.loop = IsPanelChecked(hDlg, IDC_FLIPBOOK_LOOP);
      return true;
    case IDC_COLUMNS: x.flipbook.columns = ReadPanelInt(hDlg, id); return true;
    case IDC_ROWS: x.flipbook.rows = ReadPanelInt(hDlg, id); return true;
    case IDC_FPS: x.flipbook.fps = ReadPanelDouble(hDlg, id); return true;
    case IDC_RANDOM_START: x.flipbook.randomStart = IsPanelChecked(hDlg, id); return true;
    case IDC_FLIPBOOK_LOOP: x.flipbook.loop = IsPanelChecked(hDlg, id); return true;
    default: return false;
  }
}


}  // namespace

bool IsLookControl(int id) { return id >= IDC_LOOK_FIRST && id <= IDC_LOOK_LAST; }

// These are the look's typed fields: key t and colour, random colour, point t and value, rotation,
// columns, rows and fps. The extras panel leaves the text of such a field alone while it is typed
// in.
bool IsLookField(int id) {
  return (id >= IDC_KEY_T && id <= IDC_KEY_R + 3) || (id >= IDC_RANDOM_R && id <= IDC_RANDOM_R + 3) ||
         id == IDC_POINT_T || id == IDC_POINT_VALUE || (id >= IDC_START_MIN && id <= IDC_SPIN_MAX) ||
         (id >= IDC_COLUMNS && id <= IDC_FPS);
}

// Check boxes, bar and plot always follow x. The key and point fields show the key chosen in their
// control, and are blank when none is chosen. `keep` is passed to every field writer.
void FillLook(plat::HWND hDlg, const EmitterExtras& x, int keep) {
  ShowPanelCheck(hDlg, IDC_HAS_GRADIENT, x.colorKeyCount > 0);
  ShowGradient(hDlg, x);
  const int k = Selected(hDlg, IDC_GRADIENT);
  if (k >= 0 && k < x.colorKeyCount) {
    const ColorKey& key = x.colorKeys[k];
    ShowPanelFloat(hDlg, keep, IDC_KEY_T, key.t);
    ShowPanelFloat(hDlg, keep, IDC_KEY_R, key.color.r);
    ShowPanelFloat(hDlg, keep, IDC_KEY_R + 1, key.color.g);
    ShowPanelFloat(hDlg, keep, IDC_KEY_R + 2, key.color.b);
    ShowPanelFloat(hDlg, keep, IDC_KEY_R + 3, key.color.a);
    plat::SetControlColor(plat::GetDlgItem(hDlg, IDC_KEY_SWATCH), ToControl(key.color));
  } else {
    ShowBlank(hDlg, keep, IDC_KEY_T, IDC_KEY_R + 3);
    plat::SetControlColor(plat::GetDlgItem(hDlg, IDC_KEY_SWATCH), {0.0f, 0.0f, 0.0f, 0.0f});
  }

  ShowPanelCheck(hDlg, IDC_HAS_COLOR_RANDOM, x.hasColorRandom);
  ShowPanelFloat(hDlg, keep, IDC_RANDOM_R, x.colorRandom.r);
  ShowPanelFloat(hDlg, keep, IDC_RANDOM_R + 1, x.colorRandom.g);
  ShowPanelFloat(hDlg, keep, IDC_RANDOM_R + 2, x.colorRandom.b);
  ShowPanelFloat(hDlg, keep, IDC_RANDOM_R + 3, x.colorRandom.a);
  plat::SetControlColor(plat::GetDlgItem(hDlg, IDC_RANDOM_SWATCH), ToControl(x.colorRandom));

  ShowPanelCheck(hDlg, IDC_HAS_SIZE, x.sizeKeyCount > 0);
  ShowCurve(hDlg, x);
  const int p = Selected(hDlg, IDC_SIZE_CURVE);
  if (p >= 0 && p < x.sizeKeyCount) {
    ShowPanelFloat(hDlg, keep, IDC_POINT_T, x.sizeKeys[p].t);
    ShowPanelFloat(hDlg, keep, IDC_POINT_VALUE, x.sizeKeys[p].value);
  } else {
    ShowBlank(hDlg, keep, IDC_POINT_T, IDC_POINT_VALUE);
  }

  ShowPanelCheck(hDlg, IDC_HAS_ROTATION, x.hasRotation);
  ShowPanelDouble(hDlg, keep, IDC_START_MIN, x.rotation.start[0]);
  ShowPanelDouble(hDlg, keep, IDC_START_MAX, x.rotation.start[1]);
  ShowPanelDouble(hDlg, keep, IDC_SPIN_MIN, x.rotation.spin[0]);
  ShowPanelDouble(hDlg, keep, IDC_SPIN_MAX, x.rotation.spin[1]);

  ShowPanelCheck(hDlg, IDC_HAS_FLIPBOOK, x.hasFlipbook);
  ShowPanelInt(hDlg, keep, IDC_COLUMNS, x.flipbook.columns);
  ShowPanelInt(hDlg, keep, IDC_ROWS, x.flipbook.rows);
  ShowPanelDouble(hDlg, keep, IDC_FPS, x.flipbook.fps);
  ShowPanelCheck(hDlg, IDC_RANDOM_START, x.flipbook.randomStart);
  ShowPanelCheck(hDlg, IDC_FLIPBOOK_LOOP, x.flipbook.loop);
}

// message is cleared first, so a message seen by the caller always comes from this notification.
bool ApplyLook(plat::HWND hDlg, int id, int code, EmitterExtras& x, const char*& message) {
  message = nullptr;
  if ((id >= IDC_HAS_GRADIENT && id <= IDC_KEY_SWATCH)) return ApplyGradient(hDlg, id, code, x, message);
  if (id >= IDC_HAS_SIZE && id <= IDC_POINT_VALUE) return ApplyCurve(hDlg, id, code, x, message);
  return ApplyRest(hDlg, id, x);
}

// A group that is switched off is reset: the random colour becomes opaque white, and rotation and
// flipbook go back to their defaults. A group that is switched on is clamped.
void CanonicalLook(EmitterExtras& x) {
  CanonicalKeys(x.colorKeys, x.colorKeyCount);
  for (int i = 0; i < x.colorKeyCount; ++i) x.colorKeys[i].color = ClampColor(x.colorKeys[i].color);
  x.colorRandom = x.hasColorRandom ? ClampColor(x.colorRandom) : glfx::Color{1.0f, 1.0f, 1.0f, 1.0f};
  CanonicalKeys(x.sizeKeys, x.sizeKeyCount);
  for (int i = 0; i < x.sizeKeyCount; ++i) x.sizeKeys[i].value = ClampF(x.sizeKeys[i].value, 0.0f, FLT_MAX);
  if (x.hasRotation) {
    for (double& v : x.rotation.start) v = FiniteD(v);
    for (double& v : x.rotation.spin) v = FiniteD(v);
  } else {
    x.rotation = glfx::EmitterRotation{};
  }
  if (x.hasFlipbook) {
    x.flipbook.columns = std::clamp(x.flipbook.columns, 1, glfx::FLIPBOOK_CELLS_MAX);
    x.flipbook.rows = std::clamp(x.flipbook.rows, 1, glfx::FLIPBOOK_CELLS_MAX);
    // fps is at least 0, and NaN becomes 0. An fps of 0 makes the preview play the frames over one
    // second.
    x.flipbook.fps = std::isnan(x.flipbook.fps) ? 0.0 : std::min(std::max(x.flipbook.fps, 0.0), DBL_MAX);
  } else {
    x.flipbook = glfx::Flipbook{};
  }
}

// The image is sent only when forced or when the texture differs from the one this dialog last
// showed. The frame is worked out again on every call.
void StepLookPreview(plat::HWND hDlg, const EmitterExtras& x, int textureIndex, double seconds, bool force) {
  plat::HWND hPreview = plat::GetDlgItem(hDlg, IDC_PREVIEW);
  if (!hPreview) return;
  const glfx::Flipbook f = x.hasFlipbook ? x.flipbook : glfx::Flipbook{};
  // An index out of range, or an empty texture slot, shows no texture, and the caption then says
  // so.
  const bool valid = textureIndex >= 0 && textureIndex < g_nTextureCount && g_apTexture[textureIndex];
  LPDIRECT3DTEXTURE9 texture = valid ? g_apTexture[textureIndex] : nullptr;
  Preview& shown = g_previews[hDlg];
  if (force || shown.texture != texture) {
    plat::ControlImage image;
    if (texture) {
      image.pixels = texture->Pixels();
      image.width = static_cast<int>(texture->Width());
      image.height = static_cast<int>(texture->Height());
      // X8R8G8B8 has no alpha channel, so the image is marked opaque.
      image.opaque = texture->Format() == D3DFMT_X8R8G8B8;
    }
    plat::SetControlImages(hPreview, {image});
    shown.texture = texture;
  }
  // With fps the frames step at that rate; over life the preview shows every frame once a second.
  const int cells = std::max(1, f.columns * f.rows);
  const double rate = f.fps > 0.0 ? f.fps : static_cast<double>(cells);
  const double steps = std::floor(std::max(0.0, seconds) * rate);
  const int frame = static_cast<int>(std::fmod(steps, static_cast<double>(cells)));
  float uv[4];
  // FlipbookFrameRect fills uv with the chosen frame's rectangle within the texture.
  glfx::FlipbookFrameRect(f, frame, uv);
  char caption[64];
  std::snprintf(caption, sizeof caption, "コマ %d (0〜%d)", frame, cells - 1);
  plat::SetControlImageView(hPreview, 0, uv, plat::DisplayText(texture ? caption : "テクスチャなし"));
}
