#include "editor/panels/grid_panel.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "editor/panels/panel_copies.h"
#include "editor/panels/panel_fields.h"
#include "scene/mesh_field.h"
#include "scene/mesh_wall.h"

namespace {

constexpr int IDC_CORNER_X = 1001;
constexpr int IDC_CORNER_Y = 1002;
constexpr int IDC_CORNER_Z = 1003;
constexpr int IDC_ROWS = 1004;
constexpr int IDC_COLUMNS = 1005;
constexpr int IDC_BLOCK_SIZE = 1006;
constexpr int IDC_MESSAGE = 1010;
constexpr int TEXT_SIZE = PANEL_TEXT_SIZE;

// The block sizes an effect file holds: a grid of any other could be saved
// but not opened again. Zero would also fold the grid into a point and a
// negative size turn it over, out of sight.
constexpr double BLOCK_SIZE_MIN = 1e-6;
constexpr double BLOCK_SIZE_MAX = 1e6;

// Why the grid is not built, as the message line shows it; "%s" is a field's
// name (as its label reads) or a number.
constexpr const char* NOT_A_NUMBER = "この値では作れません (%s が数ではありません)";
constexpr const char* NOT_FINITE = "この値では作れません (%s が有限の数ではありません)";
constexpr const char* NOT_WHOLE = "この値では作れません (%s が整数ではありません)";
constexpr const char* NO_BLOCKS = "この値では作れません (ブロックがありません)";
constexpr const char* TOO_MANY_VERTICES = "この値では作れません (頂点が %s 個で、65536 個を超えます)";
constexpr const char* OUT_OF_RANGE = "この値では作れません (%s は %s から %s までです)";
constexpr const char* REFUSED = "この値では作れません";

// One of the two grids: how it is rebuilt and read, its refresh request and its open copies.
struct GridPanel {
  bool (*rebuild)(const D3DXVECTOR3& corner, unsigned int nRows, unsigned int nColumns, float fBlockSize);
  const scene::GridMesh& (*mesh)();
  bool (*isRefreshPending)();
  void (*setRefresh)(bool);
  void (*setFiller)(PanelFiller);
  PanelFiller fill;
  PANEL_COPIES copies;  // every open copy: the refresh fills them all
};

void FillFieldPanel();
void FillWallPanel();

GridPanel g_field{RebuildMeshFieldGrid, GetMeshField, IsFieldPanelRefreshPending, SetFieldPanelRefresh,
                  SetFieldPanelFiller,  FillFieldPanel, {}};
GridPanel g_wall{RebuildMeshWallGrid, GetMeshWall, IsWallPanelRefreshPending, SetWallPanelRefresh,
                 SetWallPanelFiller,  FillWallPanel, {}};

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.15g", value);
  return text;
}

struct GridValues {
  D3DXVECTOR3 corner;
  unsigned int rows = 0;
  unsigned int columns = 0;
  float blockSize = 0.0f;
};

// The copy's fields as a grid; false, with the reason in `why`, when no grid
// is built from them. The fields are checked in the panel's order.
bool ReadGrid(plat::HWND hDlg, GridValues& grid, std::string& why) {
  struct Field {
    int id;
    const char* name;
    double value;
  };
  Field fields[] = {{IDC_CORNER_X, "corner x", 0.0}, {IDC_CORNER_Y, "corner y", 0.0}, {IDC_CORNER_Z, "corner z", 0.0},
                    {IDC_ROWS, "rows", 0.0},         {IDC_COLUMNS, "columns", 0.0}, {IDC_BLOCK_SIZE, "block size", 0.0}};
  for (Field& f : fields) {
    char text[TEXT_SIZE];
    ReadPanelText(hDlg, f.id, text);
    if (!PanelTextToNumber(text, f.value)) {
      why = PanelMessage(NOT_A_NUMBER, {f.name});
      return false;
    }
    const bool count = f.id == IDC_ROWS || f.id == IDC_COLUMNS;
    // The corner and the block size are kept as floats: beyond FLT_MAX is infinite there.
    if (!std::isfinite(f.value) || (!count && std::fabs(f.value) > FLT_MAX)) {
      why = PanelMessage(NOT_FINITE, {f.name});
      return false;
    }
    if (count && f.value != std::floor(f.value)) {
      why = PanelMessage(NOT_WHOLE, {f.name});
      return false;
    }
  }
  const double rows = fields[3].value, columns = fields[4].value, size = fields[5].value;
  if (rows < 1.0 || columns < 1.0) {
    why = NO_BLOCKS;
    return false;
  }
  const double vertices = (rows + 1.0) * (columns + 1.0);
  if (vertices > static_cast<double>(scene::GRID_VERTEX_LIMIT)) {
    why = PanelMessage(TOO_MANY_VERTICES, {Number(vertices)});
    return false;
  }
  if (size < BLOCK_SIZE_MIN || size > BLOCK_SIZE_MAX) {
    why = PanelMessage(OUT_OF_RANGE, {fields[5].name, "0.000001", "1000000"});
    return false;
  }
  grid.corner = D3DXVECTOR3(static_cast<float>(fields[0].value), static_cast<float>(fields[1].value),
                            static_cast<float>(fields[2].value));
  grid.rows = static_cast<unsigned int>(rows);
  grid.columns = static_cast<unsigned int>(columns);
  grid.blockSize = static_cast<float>(size);
  return true;
}

void SetDlgItemCount(plat::HWND hDlg, int id, unsigned int value) {
  char text[TEXT_SIZE];
  std::snprintf(text, sizeof text, "%u", value);
  plat::SetDlgItemTextA(hDlg, id, text);
}

// Shows the mesh as it is; the message goes, since the fields now say what was built.
void FillGridCopy(const GridPanel& panel, plat::HWND hDlg) {
  const scene::GridMesh& mesh = panel.mesh();
  SetDlgItemFloat(hDlg, IDC_CORNER_X, mesh.corner.x);
  SetDlgItemFloat(hDlg, IDC_CORNER_Y, mesh.corner.y);
  SetDlgItemFloat(hDlg, IDC_CORNER_Z, mesh.corner.z);
  SetDlgItemCount(hDlg, IDC_ROWS, mesh.rows);
  SetDlgItemCount(hDlg, IDC_COLUMNS, mesh.columns);
  SetDlgItemFloat(hDlg, IDC_BLOCK_SIZE, mesh.blockSize);
  plat::SetDlgItemTextA(hDlg, IDC_MESSAGE, "");
}

// Shows the mesh in every open copy (called through the refresh request).
void FillGridPanel(GridPanel& panel) {
  for (plat::HWND hDlg : OpenPanelCopies(panel.copies)) FillGridCopy(panel, hDlg);
}
void FillFieldPanel() { FillGridPanel(g_field); }
void FillWallPanel() { FillGridPanel(g_wall); }

// Rebuilds the grid from the copy's fields, or says in the copy why not.
void ApplyGridPanel(GridPanel& panel, plat::HWND hDlg) {
  GridValues grid;
  std::string why;
  if (ReadGrid(hDlg, grid, why) && !panel.rebuild(grid.corner, grid.rows, grid.columns, grid.blockSize))
    why = REFUSED;
  plat::SetDlgItemTextA(hDlg, IDC_MESSAGE, why.c_str());
  // The other copies follow at once.
  FillOtherPanelCopies(
      panel.copies, hDlg, [&panel](plat::HWND hCopy) { FillGridCopy(panel, hCopy); }, panel.isRefreshPending,
      panel.setRefresh);
}

plat::INT_PTR GridPanelProc(GridPanel& panel, plat::HWND hDlg, UINT uMsg, plat::WPARAM wParam) {
  switch (uMsg) {
    case plat::WM_INITDIALOG:
      AddPanelCopy(panel.copies, hDlg);
      panel.setFiller(panel.fill);
      return TRUE;
    case plat::WM_COMMAND:
      if (!panel.isRefreshPending() && plat::LOWORD(wParam) != 0) ApplyGridPanel(panel, hDlg);
      return FALSE;
    case plat::WM_CLOSE:
      ClosePanelCopy(panel.copies, hDlg);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

plat::INT_PTR FieldPanelProc(plat::HWND hDlg, UINT uMsg, plat::WPARAM wParam, plat::LPARAM) {
  return GridPanelProc(g_field, hDlg, uMsg, wParam);
}

plat::INT_PTR WallPanelProc(plat::HWND hDlg, UINT uMsg, plat::WPARAM wParam, plat::LPARAM) {
  return GridPanelProc(g_wall, hDlg, uMsg, wParam);
}

bool IsFieldPanelCopy(plat::HWND hDlg) { return IsPanelCopy(g_field.copies, hDlg); }
bool IsWallPanelCopy(plat::HWND hDlg) { return IsPanelCopy(g_wall.copies, hDlg); }

bool PanelTextToNumber(const char* text, double& value) {
  if (!text) return false;
  char* end = nullptr;
  value = std::strtod(text, &end);
  if (end == text) return false;
  while (*end == ' ' || *end == '\t') ++end;
  return *end == '\0';
}

std::string PanelMessage(std::string_view pattern, std::initializer_list<std::string_view> parts) {
  std::string out;
  auto part = parts.begin();
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern.compare(i, 2, "%s") == 0 && part != parts.end()) {
      out += *part++;
      ++i;
    } else {
      out += pattern[i];
    }
  }
  return out;
}
