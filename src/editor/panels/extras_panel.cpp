/*
 * Runs the emitter extras dialog. Each notification reads one control into a copy of the edited
 * emitter's extras; the copy goes through CanonicalExtras, is stored in the live effect, and every
 * open copy is refilled. g_bFilling is raised while the panel writes its own controls, so the
 * notifications those writes cause are ignored. g_nShownIndex and g_shown record what was last
 * shown, so the frame refresh refills only when the edited emitter or its extras changed
 * elsewhere. Look controls are handed to extras_look.
 */
#include "editor/panels/extras_panel.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "editor/panels/extras_look.h"
#include "editor/panels/panel_copies.h"
#include "editor/panels/panel_fields.h"
#include "particle/effect_instance.h"
#include "particle/emitter.h"
#include "frame/loop_stats.h"

namespace {

using glfx::Burst;
using glfx::EmitterExtras;

constexpr int IDC_BLEND = 1001;
constexpr int IDC_SORT = 1002;
constexpr int IDC_HAS_RATE = 1003;
constexpr int IDC_RATE = 1004;
constexpr int IDC_HAS_DURATION = 1005;
constexpr int IDC_DURATION = 1006;
constexpr int IDC_LOOP = 1007;
constexpr int IDC_DELAY = 1008;
constexpr int IDC_PREWARM = 1009;
constexpr int IDC_LIFE_RANDOM = 1010;
constexpr int IDC_RADIUS_RANDOM = 1011;
constexpr int IDC_SHAPE = 1012;
constexpr int IDC_SHAPE_RADIUS = 1013;
constexpr int IDC_SIZE_X = 1014;  // 1014 .. 1016: x, y, z
constexpr int IDC_ANGLE = 1017;
constexpr int IDC_SURFACE = 1018;
constexpr int IDC_ACCELERATION_X = 1019;  // 1019 .. 1021: x, y, z
constexpr int IDC_DRAG = 1022;
constexpr int IDC_HAS_NOISE = 1023;
constexpr int IDC_NOISE_STRENGTH = 1024;
constexpr int IDC_NOISE_FREQUENCY = 1025;
constexpr int IDC_BURSTS = 1026;
constexpr int IDC_BURST_TIME = 1027;
constexpr int IDC_BURST_COUNT = 1028;
constexpr int IDC_BURST_INTERVAL = 1029;
constexpr int IDC_BURST_CYCLES = 1030;
constexpr int IDC_ADD_BURST = 1031;
constexpr int IDC_REMOVE_BURST = 1032;
constexpr int IDC_RESET = 1033;
constexpr int IDC_EMITTER = 1034;
constexpr int IDC_MESSAGE = 1035;
constexpr int TEXT_SIZE = PANEL_TEXT_SIZE;

// The shortest duration and the finest noise the panel takes: one update, and
// features a thousand units apart.
constexpr double DURATION_MIN = 0.016;
constexpr float NOISE_FREQUENCY_MIN = 0.001f;
// What a rate or duration box switched on starts with when its field holds
// none: one particle an update (what the emitter did without it), one second.
constexpr double RATE_FIRST = 62.5;
// 62.5 particles a second at one update per 0.016 s is 62.5 × 0.016 = 1 particle an update.
constexpr double DURATION_FIRST = 1.0;

// The rows of the drop-down lists, in the order of their enums.
const char* const BLEND_ROWS[] = {"エフェクトに従う", "アルファ", "加算", "減算"};
// ReadControl casts a row index straight to its enum, and FillCopy casts back. These arrays must
// therefore list every enum value in order.
const char* const SORT_ROWS[] = {"なし", "奥から手前"};
const char* const SHAPE_ROWS[] = {"点", "球", "円", "箱", "円錐"};

PANEL_COPIES g_copies;
// Saved and restored around each write, not just set and cleared, so nested guarded writes keep
// the flag raised until the outermost one ends.
bool g_bFilling = false;     // the panel is writing its own fields: their notifications apply nothing
int g_nShownIndex = -1;      // the emitter the copies show, -1 before the first fill
// Compared with the live extras every frame by RefreshExtrasPanel; updated by each full fill.
EmitterExtras g_shown;       // its extras as last shown or written

// A number inside [lo, hi]; not a number gives `lo`.
double Clamp(double v, double lo, double hi) {
  // NaN gives lo, so a value that is not a number lands on the low end of its range.
  if (std::isnan(v)) return lo;
  return std::min(std::max(v, lo), hi);
}
float Clamp(float v, float lo, float hi) {
  if (std::isnan(v)) return lo;
  return std::min(std::max(v, lo), hi);
}
// Any finite number: not a number is 0, the infinities the largest.
float Finite(float v) { return std::isnan(v) ? 0.0f : Clamp(v, -FLT_MAX, FLT_MAX); }

// The message is chosen by the caller, so one helper serves both the combo boxes and the list
// boxes.
int Selected(plat::HWND hDlg, int id, UINT getSelection) {
  return static_cast<int>(plat::SendMessageA(plat::GetDlgItem(hDlg, id), getSelection, 0, 0));
}
void Select(plat::HWND hDlg, int id, UINT setSelection, int row) {
  plat::SendMessageA(plat::GetDlgItem(hDlg, id), setSelection, static_cast<plat::WPARAM>(row), 0);
}

template <std::size_t N>
void AddRows(plat::HWND hDlg, int id, const char* const (&rows)[N]) {
  plat::HWND hList = plat::GetDlgItem(hDlg, id);
  for (const char* row : rows) plat::SendMessageA(hList, plat::CB_ADDSTRING, 0, reinterpret_cast<plat::LPARAM>(row));
}

// A burst as its row in the list.
std::string BurstRow(const Burst& b) {
  // snprintf truncates a row longer than TEXT_SIZE rather than overrunning the buffer.
  char text[TEXT_SIZE];
  std::snprintf(text, sizeof text, "時間 %.3f 秒 / %d 個 / 間隔 %.3f 秒 / %d 回", b.time, static_cast<int>(b.count),
                b.interval, static_cast<int>(b.cycles));
  return text;
}

// Looks up the edit index on every call and returns a reference into the live effect, so an
// assignment through it takes effect at once.
EmitterExtras& Edited() { return GetLiveEffect().aExtras[GetEditEmitterIndex()]; }

// Shows `x`, the extras of emitter `index`, in one copy; the field `keep`
// (0: none), being typed in, is left as it is. The burst list keeps its
// selected row while there is one.
void FillCopy(plat::HWND hDlg, int index, const EmitterExtras& x, int keep = 0) {
  const bool bFilling = g_bFilling;
  g_bFilling = true;
  char text[TEXT_SIZE];
  std::snprintf(text, sizeof text, "EMITTER %d の追加設定", index);
  plat::SetDlgItemTextA(hDlg, IDC_EMITTER, text);
  Select(hDlg, IDC_BLEND, plat::CB_SETCURSEL, static_cast<int>(x.blend));
  Select(hDlg, IDC_SORT, plat::CB_SETCURSEL, static_cast<int>(x.sort));
  ShowPanelCheck(hDlg, IDC_HAS_RATE, x.hasRate);
  ShowPanelDouble(hDlg, keep, IDC_RATE, x.rate);
  ShowPanelCheck(hDlg, IDC_HAS_DURATION, x.hasDuration);
  ShowPanelDouble(hDlg, keep, IDC_DURATION, x.duration);
  ShowPanelCheck(hDlg, IDC_LOOP, x.loop);
  ShowPanelDouble(hDlg, keep, IDC_DELAY, x.delay);
  ShowPanelDouble(hDlg, keep, IDC_PREWARM, x.prewarm);
  ShowPanelFloat(hDlg, keep, IDC_LIFE_RANDOM, x.lifeRandom);
  ShowPanelFloat(hDlg, keep, IDC_RADIUS_RANDOM, x.radiusRandom);
  Select(hDlg, IDC_SHAPE, plat::CB_SETCURSEL, static_cast<int>(x.shape.kind));
  ShowPanelFloat(hDlg, keep, IDC_SHAPE_RADIUS, x.shape.radius);
  ShowPanelFloat(hDlg, keep, IDC_SIZE_X, x.shape.size.x);
  ShowPanelFloat(hDlg, keep, IDC_SIZE_X + 1, x.shape.size.y);
  ShowPanelFloat(hDlg, keep, IDC_SIZE_X + 2, x.shape.size.z);
  ShowPanelFloat(hDlg, keep, IDC_ANGLE, x.shape.angle);
  ShowPanelCheck(hDlg, IDC_SURFACE, x.shape.surface);
  ShowPanelFloat(hDlg, keep, IDC_ACCELERATION_X, x.acceleration.x);
  ShowPanelFloat(hDlg, keep, IDC_ACCELERATION_X + 1, x.acceleration.y);
  ShowPanelFloat(hDlg, keep, IDC_ACCELERATION_X + 2, x.acceleration.z);
  ShowPanelFloat(hDlg, keep, IDC_DRAG, x.drag);
  ShowPanelCheck(hDlg, IDC_HAS_NOISE, x.hasNoise);
  ShowPanelFloat(hDlg, keep, IDC_NOISE_STRENGTH, x.noise.strength);
  ShowPanelFloat(hDlg, keep, IDC_NOISE_FREQUENCY, x.noise.frequency);
  FillLook(hDlg, x, keep);

  plat::HWND hList = plat::GetDlgItem(hDlg, IDC_BURSTS);
  // The row is read before the list is emptied, because emptying it drops the selection. Worked:
  // with row 3 selected and 2 bursts left, row 1 is shown. With no bursts, shownRow is -1 and the
  // burst fields are emptied.
  const int row = Selected(hDlg, IDC_BURSTS, plat::LB_GETCURSEL);
  plat::SendMessageA(hList, plat::LB_RESETCONTENT, 0, 0);
  for (int i = 0; i < x.burstCount; ++i) {
    const std::string line = BurstRow(x.bursts[i]);
    plat::SendMessageA(hList, plat::LB_ADDSTRING, 0, reinterpret_cast<plat::LPARAM>(line.c_str()));
  }
  const int shownRow = std::min(row, static_cast<int>(x.burstCount) - 1);
  Select(hDlg, IDC_BURSTS, plat::LB_SETCURSEL, shownRow);
  if (shownRow >= 0) {
    const Burst& b = x.bursts[shownRow];
    ShowPanelDouble(hDlg, keep, IDC_BURST_TIME, b.time);
    ShowPanelInt(hDlg, keep, IDC_BURST_COUNT, b.count);
    ShowPanelDouble(hDlg, keep, IDC_BURST_INTERVAL, b.interval);
    ShowPanelInt(hDlg, keep, IDC_BURST_CYCLES, b.cycles);
  } else {
    for (int id = IDC_BURST_TIME; id <= IDC_BURST_CYCLES; ++id)
      if (id != keep) plat::SetDlgItemTextA(hDlg, id, "");
  }
  g_bFilling = bFilling;
}

// Every open copy shows the edited emitter's extras, but field `keep` of
// copy `hTyped`, which is being typed in.
void FillCopies(plat::HWND hTyped = nullptr, int keep = 0) {
  // The shown index and extras are recorded before filling, so the next frame's refresh compares
  // against exactly this state.
  g_nShownIndex = GetEditEmitterIndex();
  g_shown = Edited();
  for (plat::HWND hDlg : OpenPanelCopies(g_copies)) FillCopy(hDlg, g_nShownIndex, g_shown, hDlg == hTyped ? keep : 0);
}

// Writing the message text also causes a notification; g_bFilling keeps it from being applied.
void SetMessage(plat::HWND hDlg, const char* text) {
  const bool bFilling = g_bFilling;
  g_bFilling = true;
  plat::SetDlgItemTextA(hDlg, IDC_MESSAGE, text);
  g_bFilling = bFilling;
}

// The burst edited by the four burst fields: the list's selected row, or null.
Burst* SelectedBurst(plat::HWND hDlg, EmitterExtras& x) {
  const int row = Selected(hDlg, IDC_BURSTS, plat::LB_GETCURSEL);
  return row >= 0 && row < x.burstCount ? &x.bursts[row] : nullptr;
}

// What one control of a copy says, written into `x`. False when the control
// holds nothing of the extras.
bool ReadControl(plat::HWND hDlg, int id, EmitterExtras& x) {
  // A combo box with no selection returns a negative row, and that leaves the member unchanged.
  switch (id) {
    case IDC_BLEND: {
      const int row = Selected(hDlg, id, plat::CB_GETCURSEL);
      if (row >= 0) x.blend = static_cast<glfx::EmitterBlend>(row);
      return true;
    }
    case IDC_SORT: {
      const int row = Selected(hDlg, id, plat::CB_GETCURSEL);
      if (row >= 0) x.sort = static_cast<glfx::EmitterSort>(row);
      return true;
    }
    case IDC_SHAPE: {
      const int row = Selected(hDlg, id, plat::CB_GETCURSEL);
      if (row >= 0) x.shape.kind = static_cast<glfx::ShapeKind>(row);
      return true;
    }
    case IDC_HAS_RATE:
      x.hasRate = IsPanelChecked(hDlg, id);
      x.rate = ReadPanelDouble(hDlg, IDC_RATE);
      // !(x > 0) catches 0, negative values and NaN, so switching the box on with an empty field
      // starts at RATE_FIRST.
      if (!(x.rate > 0.0)) x.rate = RATE_FIRST;
      return true;
    case IDC_RATE: x.rate = ReadPanelDouble(hDlg, id); return true;
    case IDC_HAS_DURATION:
      x.hasDuration = IsPanelChecked(hDlg, id);
      x.duration = ReadPanelDouble(hDlg, IDC_DURATION);
      if (!(x.duration > 0.0)) x.duration = DURATION_FIRST;
      return true;
    case IDC_DURATION: x.duration = ReadPanelDouble(hDlg, id); return true;
    case IDC_LOOP: x.loop = IsPanelChecked(hDlg, id); return true;
    case IDC_DELAY: x.delay = ReadPanelDouble(hDlg, id); return true;
    case IDC_PREWARM: x.prewarm = ReadPanelDouble(hDlg, id); return true;
    case IDC_LIFE_RANDOM: x.lifeRandom = ReadPanelFloat(hDlg, id); return true;
    case IDC_RADIUS_RANDOM: x.radiusRandom = ReadPanelFloat(hDlg, id); return true;
    case IDC_SHAPE_RADIUS: x.shape.radius = ReadPanelFloat(hDlg, id); return true;
    case IDC_SIZE_X: x.shape.size.x = ReadPanelFloat(hDlg, id); return true;
    case IDC_SIZE_X + 1: x.shape.size.y = ReadPanelFloat(hDlg, id); return true;
    case IDC_SIZE_X + 2: x.shape.size.z = ReadPanelFloat(hDlg, id); return true;
    case IDC_ANGLE: x.shape.angle = ReadPanelFloat(hDlg, id); return true;
    case IDC_SURFACE: x.shape.surface = IsPanelChecked(hDlg, id); return true;
    case IDC_ACCELERATION_X: x.acceleration.x = ReadPanelFloat(hDlg, id); return true;
    case IDC_ACCELERATION_X + 1: x.acceleration.y = ReadPanelFloat(hDlg, id); return true;
    case IDC_ACCELERATION_X + 2: x.acceleration.z = ReadPanelFloat(hDlg, id); return true;
    case IDC_DRAG: x.drag = ReadPanelFloat(hDlg, id); return true;
    case IDC_HAS_NOISE:
      x.hasNoise = IsPanelChecked(hDlg, id);
      x.noise.strength = ReadPanelFloat(hDlg, IDC_NOISE_STRENGTH);
      x.noise.frequency = ReadPanelFloat(hDlg, IDC_NOISE_FREQUENCY);
      return true;
    case IDC_NOISE_STRENGTH: x.noise.strength = ReadPanelFloat(hDlg, id); return true;
    case IDC_NOISE_FREQUENCY: x.noise.frequency = ReadPanelFloat(hDlg, id); return true;
    case IDC_BURST_TIME:
    case IDC_BURST_COUNT:
    case IDC_BURST_INTERVAL:
    case IDC_BURST_CYCLES: {
      Burst* b = SelectedBurst(hDlg, x);
      // With no burst selected, nothing is read; ApplyControl then returns without writing or
      // refilling.
      if (!b) return false;
      if (id == IDC_BURST_TIME) b->time = ReadPanelDouble(hDlg, id);
      if (id == IDC_BURST_COUNT) b->count = ReadPanelInt(hDlg, id);
      if (id == IDC_BURST_INTERVAL) b->interval = ReadPanelDouble(hDlg, id);
      if (id == IDC_BURST_CYCLES) b->cycles = ReadPanelInt(hDlg, id);
      return true;
    }
    default: return false;
  }
}

// The buttons: a burst added or removed, or every extra reset.
void Press(plat::HWND hDlg, int id, EmitterExtras& x) {
  SetMessage(hDlg, "");
  if (id == IDC_RESET) {
    // Reset restores every extra to its default, the look included.
    x = EmitterExtras{};
    return;
  }
  if (id == IDC_ADD_BURST) {
    if (x.burstCount >= glfx::BURST_MAX) {
      SetMessage(hDlg, "バーストは 16 個までです");
      return;
    }
    x.bursts[x.burstCount] = Burst{};
    ++x.burstCount;
    // The new row is the one the fields edit (the fill keeps it once it is there).
    plat::SendMessageA(plat::GetDlgItem(hDlg, IDC_BURSTS), plat::LB_ADDSTRING, 0,
                       reinterpret_cast<plat::LPARAM>(""));
    // A placeholder row is added so the new burst can be selected. FillCopy then rebuilds the list
    // with the real text and keeps that row.
    Select(hDlg, IDC_BURSTS, plat::LB_SETCURSEL, x.burstCount - 1);
    return;
  }
  if (id == IDC_REMOVE_BURST) {
    const int row = Selected(hDlg, IDC_BURSTS, plat::LB_GETCURSEL);
    if (row < 0 || row >= x.burstCount) {
      SetMessage(hDlg, "削除するバーストを一覧で選んでください");
      return;
    }
    // Later bursts shift down one, and the freed last slot is reset to its default.
    for (int i = row; i + 1 < x.burstCount; ++i) x.bursts[i] = x.bursts[i + 1];
    --x.burstCount;
    x.bursts[x.burstCount] = Burst{};
  }
}

// One notification of a copy: the control's value goes into the edited
// emitter's extras at once, and every copy shows the result but the field
// being typed in, which keeps its text.
void ApplyControl(plat::HWND hDlg, int id, int code) {
  // x is a copy. The live extras change only at the assignments below, after CanonicalExtras.
  EmitterExtras x = Edited();
  if (IsLookControl(id)) {
    const char* message = nullptr;
    SetMessage(hDlg, "");
    const bool changed = ApplyLook(hDlg, id, code, x, message);
    if (message) SetMessage(hDlg, message);
    // Even without a change every copy is refilled, so a newly chosen or refused key shows its
    // fields.
    if (!changed) {
      // Nothing to write; a key chosen or refused still shows what it is.
      FillCopies(hDlg, IsLookField(id) ? id : 0);
      return;
    }
    Edited() = CanonicalExtras(x);
    FillCopies(hDlg, IsLookField(id) ? id : 0);
    return;
  }
  // Check boxes, lists and buttons are not typed into. Only a typed field keeps its text through
  // the refill, so the value being typed is not replaced by its formatted form.
  const bool bTyped = id != IDC_HAS_RATE && id != IDC_HAS_DURATION && id != IDC_LOOP && id != IDC_SURFACE &&
                      id != IDC_HAS_NOISE && id != IDC_BLEND && id != IDC_SORT && id != IDC_SHAPE &&
                      id != IDC_BURSTS && id != IDC_ADD_BURST && id != IDC_REMOVE_BURST && id != IDC_RESET;
  // A burst list selection reads nothing, but the refill below shows the selected burst's four
  // fields.
  if (id == IDC_ADD_BURST || id == IDC_REMOVE_BURST || id == IDC_RESET) Press(hDlg, id, x);
  else if (id != IDC_BURSTS && !ReadControl(hDlg, id, x)) return;
  Edited() = CanonicalExtras(x);
  FillCopies(hDlg, bTyped ? id : 0);
}

// The flipbook preview at the editor's time: its updates played so far.
void StepPreview(plat::HWND hDlg, bool force) {
  constexpr double UPDATE_SECONDS = 0.016;
  // UPDATE_SECONDS matches the 0.016 s update that DURATION_MIN and RATE_FIRST assume. Worked: 250
  // steps make 4 s.
  const double seconds = static_cast<double>(GetLoopCounts().steps) * UPDATE_SECONDS;
  StepLookPreview(hDlg, Edited(), GetEmitter()[GetEditEmitterIndex()].textureIndex, seconds, force);
}

}  // namespace

glfx::EmitterExtras CanonicalExtras(glfx::EmitterExtras x) {
  const int blend = static_cast<int>(x.blend), sort = static_cast<int>(x.sort), kind = static_cast<int>(x.shape.kind);
  // An enum value outside its range goes back to the first member.
  if (blend < 0 || blend > static_cast<int>(glfx::EmitterBlend::Subtractive)) x.blend = glfx::EmitterBlend::Effect;
  if (sort < 0 || sort > static_cast<int>(glfx::EmitterSort::BackToFront)) x.sort = glfx::EmitterSort::None;
  if (kind < 0 || kind > static_cast<int>(glfx::ShapeKind::Cone)) x.shape.kind = glfx::ShapeKind::Point;
  // With the rate switched off, rate is stored as 0, whatever the field held.
  x.rate = x.hasRate ? Clamp(x.rate, 0.0, DBL_MAX) : 0.0;
  x.burstCount = std::clamp(x.burstCount, 0, glfx::BURST_MAX);
  for (int i = 0; i < glfx::BURST_MAX; ++i) {
    Burst& b = x.bursts[i];
    if (i >= x.burstCount) {
      b = Burst{};
      continue;
    }
    b.time = Clamp(b.time, 0.0, DBL_MAX);
    b.count = std::clamp(b.count, 1, glfx::BURST_COUNT_MAX);
    b.cycles = std::max(b.cycles, 0);
    // A burst that repeats needs an interval of at least BURST_INTERVAL_MIN. A single cycle may
    // have 0. Worked: cycles 3 with interval 0 is raised to the minimum.
    b.interval = Clamp(b.interval, b.cycles != 1 ? glfx::BURST_INTERVAL_MIN : 0.0, DBL_MAX);
  }
  // Duration, when switched on, is at least one update; when off it is 0.
  x.duration = x.hasDuration ? Clamp(x.duration, DURATION_MIN, DBL_MAX) : 0.0;
  x.delay = Clamp(x.delay, 0.0, DBL_MAX);
  x.prewarm = Clamp(x.prewarm, 0.0, glfx::PREWARM_MAX);
  x.lifeRandom = Clamp(x.lifeRandom, 0.0f, FLT_MAX);
  x.radiusRandom = Clamp(x.radiusRandom, 0.0f, FLT_MAX);
  x.shape.radius = Clamp(x.shape.radius, 0.0f, FLT_MAX);
  x.shape.size = {Clamp(x.shape.size.x, 0.0f, FLT_MAX), Clamp(x.shape.size.y, 0.0f, FLT_MAX),
                  Clamp(x.shape.size.z, 0.0f, FLT_MAX)};
  x.shape.angle = Clamp(x.shape.angle, 0.0f, glfx::CONE_ANGLE_MAX);
  x.acceleration = {Finite(x.acceleration.x), Finite(x.acceleration.y), Finite(x.acceleration.z)};
  x.drag = Clamp(x.drag, 0.0f, 1.0f);
  if (x.hasNoise) {
    x.noise.strength = Clamp(x.noise.strength, 0.0f, FLT_MAX);
    x.noise.frequency = Clamp(x.noise.frequency, NOISE_FREQUENCY_MIN, FLT_MAX);
  } else {
    x.noise = glfx::EmitterNoise{};
  }
  CanonicalLook(x);
  return x;
}

plat::INT_PTR ExtrasPanelProc(plat::HWND hDlg, UINT uMsg, plat::WPARAM wParam, plat::LPARAM) {
  switch (uMsg) {
    case plat::WM_INITDIALOG:
      AddPanelCopy(g_copies, hDlg);
      AddRows(hDlg, IDC_BLEND, BLEND_ROWS);
      AddRows(hDlg, IDC_SORT, SORT_ROWS);
      AddRows(hDlg, IDC_SHAPE, SHAPE_ROWS);
      // The shown state is set before this copy's fill, so the first refresh does not refill it
      // again.
      g_nShownIndex = GetEditEmitterIndex();
      g_shown = Edited();
      FillCopy(hDlg, g_nShownIndex, g_shown);
      // Forced because this dialog's preview entry starts with no texture, and a missing texture
      // would otherwise never be drawn.
      StepPreview(hDlg, true);
      return TRUE;
    case plat::WM_COMMAND:
      // The panel's own writes, id 0, and handles that are not open copies are all ignored.
      if (!g_bFilling && plat::LOWORD(wParam) != 0 && IsExtrasPanelCopy(hDlg))
        ApplyControl(hDlg, plat::LOWORD(wParam), plat::HIWORD(wParam));
      return FALSE;
    case plat::WM_CLOSE:
      ClosePanelCopy(g_copies, hDlg);
      return TRUE;
    default:
      return FALSE;
  }
}

bool IsExtrasPanelCopy(plat::HWND hDlg) { return IsPanelCopy(g_copies, hDlg); }

void RefreshExtrasPanel() {
  if (OpenPanelCopies(g_copies).empty()) return;
  // A refill happens only when the edit index or the extras changed elsewhere, so fields being
  // typed in are not rewritten every frame.
  if (GetEditEmitterIndex() != g_nShownIndex || !(Edited() == g_shown)) FillCopies();
  // The preview is stepped for every open copy on every frame, whether or not the fields were
  // refilled.
  for (plat::HWND hDlg : OpenPanelCopies(g_copies)) StepPreview(hDlg, false);
}
