// Dialogs 102 (emitter status), 104 (particle status), 105 (sky dome), 106 and
// 107 (field and wall grids), 108 (screen clear colour), 109 (tool settings),
// 110 (the edited emitter's extras), 111 (the texture table), 112 (the
// emitter list) and 113 (export).
#include <array>

#include "resources/resources.h"

namespace res {
namespace {

// Every panel's window style, given to each entry of DIALOGS by DIALOG; DS_SETFONT is the Win32
// flag saying the resource names a font, here the one DIALOG supplies at size 8.
constexpr std::uint32_t PANEL_STYLE = DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
// Edit fields scroll sideways once their text outgrows the box, carry a border and take part in
// tab order; no flag limits them to numbers, so any text can be typed.
constexpr std::uint32_t EDIT_STYLE = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;

// Every label takes IDC_STATIC as its id, so no label can be told apart by id; its style is 0 and
// the tip member is left to its default.
constexpr DialogControl LABEL(const char* text, int x, int y, int cx, int cy) {
  return {ControlKind::Static, IDC_STATIC, text, x, y, cx, cy, 0};
}
// A label the panel writes at run time.
constexpr DialogControl MESSAGE(int id, int x, int y, int cx, int cy) {
  // Starts with empty text; unlike LABEL it carries its own id, so the panel can find it and write
  // into it.
  return {ControlKind::Static, id, "", x, y, cx, cy, 0};
}
// Without a tip argument the tip stays nullptr; every edit shares EDIT_STYLE and starts empty.
constexpr DialogControl EDIT(int id, int x, int y, int cx, int cy, const char* tip = nullptr) {
  return {ControlKind::Edit, id, "", x, y, cx, cy, EDIT_STYLE, tip};
}
// Pairs the DefPushButton kind with BS_DEFPUSHBUTTON; in these tables it is always id 1, the Win32
// IDOK value, beside a BUTTON with id 2, IDCANCEL.
constexpr DialogControl DEFBUTTON(int id, const char* text, int x, int y, int cx, int cy) {
  return {ControlKind::DefPushButton, id, text, x, y, cx, cy, BS_DEFPUSHBUTTON | WS_TABSTOP};
}
// A plain push button in tab order; unlike DEFBUTTON it is not marked as the default.
constexpr DialogControl BUTTON(int id, const char* text, int x, int y, int cx, int cy, const char* tip = nullptr) {
  return {ControlKind::PushButton, id, text, x, y, cx, cy, BS_PUSHBUTTON | WS_TABSTOP, tip};
}
// BS_AUTOCHECKBOX makes the box flip its own check on each click; the check boxes are independent
// boxes, not a radio group, including dialog 109's two language boxes.
constexpr DialogControl CHECK(int id, const char* text, int x, int y, int cx, int cy, const char* tip = nullptr) {
  return {ControlKind::AutoCheckBox, id, text, x, y, cx, cy, BS_AUTOCHECKBOX | WS_TABSTOP, tip};
}
// A drop-down list; its height is the closed box and the list opened below it.
constexpr DialogControl COMBO(int id, int x, int y, int cx, int cy, const char* tip) {
  // CBS_DROPDOWNLIST lets the user pick an entry but not type one, and WS_VSCROLL adds a scroll
  // bar; the table gives no items.
  return {ControlKind::ComboBox, id, "", x, y, cx, cy, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, tip};
}
// LBS_NOTIFY is the Win32 flag that makes a list box notify its parent when the selection changes;
// WS_VSCROLL adds a scroll bar for long lists.
constexpr DialogControl LIST(int id, int x, int y, int cx, int cy, const char* tip) {
  return {ControlKind::ListBox, id, "", x, y, cx, cy, LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP, tip};
}
// Controls drawn from what the program gives them (see ControlKind).
constexpr DialogControl DATA(ControlKind kind, int id, int x, int y, int cx, int cy, const char* tip) {
  // Only a border and a tab stop; the style carries nothing kind-specific, so the kind passed in
  // (KeyBar, ColorSwatch, CurvePlot, Picture, PictureGrid, PictureList or ProgressBar in these
  // tables) is all that tells these controls apart.
  return {kind, id, "", x, y, cx, cy, WS_BORDER | WS_TABSTOP, tip};
}

// Each row of three edits steps 43 units (84, 127, 170) with fields 40 wide, so neighbours are 3
// units apart; the OK and Cancel row ends at 163 + 14 = 177, inside the panel height of 184 given
// in DIALOGS.
constexpr DialogControl DIALOG_102[] = {
    LABEL("Glimmerloom", 15, 7, 71, 8),
    LABEL("center", 23, 20, 58, 8),
    EDIT(1001, 84, 17, 40, 14), EDIT(1002, 127, 17, 40, 14), EDIT(1003, 170, 17, 40, 14),
    LABEL("speed", 23, 35, 58, 8),
    EDIT(1004, 84, 32, 40, 14), EDIT(1005, 127, 32, 40, 14), EDIT(1006, 170, 32, 40, 14),
    LABEL("velocity", 23, 50, 58, 8),
    EDIT(1007, 84, 47, 40, 14), EDIT(1008, 127, 47, 40, 14), EDIT(1009, 170, 47, 40, 14),
    LABEL("color", 23, 65, 38, 8),
    EDIT(1010, 63, 62, 40, 14), EDIT(1011, 104, 62, 40, 14), EDIT(1012, 146, 62, 40, 14),
    EDIT(1013, 187, 62, 40, 14),
    LABEL("radius", 23, 78, 57, 8),
    EDIT(1014, 82, 76, 40, 12),
    LABEL("theta", 23, 92, 31, 8),
    EDIT(1015, 56, 90, 40, 12),
    LABEL("theta_offset", 103, 92, 42, 8),
    EDIT(1017, 147, 90, 40, 12),
    LABEL("phy", 23, 106, 31, 8),
    EDIT(1018, 56, 104, 40, 12),
    LABEL("phy_offset", 103, 106, 42, 8),
    EDIT(1019, 147, 104, 40, 12),
    LABEL("life", 23, 118, 58, 8),
    EDIT(1020, 83, 116, 40, 12),
    LABEL("EditEmitterIndex", 37, 135, 63, 8),
    EDIT(1021, 102, 133, 19, 12),
    LABEL("textureIndex", 37, 148, 63, 8),
    EDIT(1022, 102, 146, 19, 12),
    DEFBUTTON(1, "OK", 107, 163, 50, 14),
    BUTTON(2, "キャンセル", 161, 163, 50, 14),
};

// Ids repeat across tables, e.g. 1004 is a speed field in 102 and a gravity field here; within
// this table each id is distinct, and FindDialog tells the panels apart by their own ids.
constexpr DialogControl DIALOG_104[] = {
    LABEL("Calculation", 19, 19, 41, 8),
    CHECK(1016, "Add", 66, 16, 38, 10),
    CHECK(1013, "Sub", 113, 16, 38, 10),
    LABEL("Gravity", 19, 39, 30, 8),
    EDIT(1023, 59, 33, 40, 14), EDIT(1004, 102, 33, 40, 14), EDIT(1005, 146, 33, 40, 14),
    LABEL("Ambient", 19, 56, 30, 8),
    EDIT(1006, 59, 52, 40, 14), EDIT(1007, 103, 52, 40, 14), EDIT(1008, 146, 52, 40, 14),
    LABEL("Rotation", 19, 79, 41, 8),
    EDIT(1009, 59, 78, 40, 14), EDIT(1010, 102, 78, 40, 14), EDIT(1011, 146, 78, 40, 14),
    CHECK(1014, "AutoRotarion", 37, 96, 66, 10),
    CHECK(1015, "Lighting", 37, 112, 38, 10),
    DEFBUTTON(1, "OK", 88, 111, 50, 14),
    BUTTON(2, "キャンセル", 142, 111, 50, 14),
};

// OK and Cancel share one rectangle: the first in the table is the one on top.
constexpr DialogControl DIALOG_105[] = {
    LABEL("center", 0, 16, 30, 8),
    EDIT(1001, 45, 14, 25, 12), EDIT(1002, 73, 15, 25, 12), EDIT(1003, 100, 15, 25, 12),
    LABEL("radius", 0, 30, 30, 8),
    EDIT(1004, 45, 29, 40, 12),
    LABEL("number", 0, 46, 30, 8),
    EDIT(1005, 45, 44, 40, 12),
    LABEL("texture", 0, 61, 30, 8),
    EDIT(1006, 45, 59, 76, 12),
    DEFBUTTON(1, "OK", 76, 79, 50, 14),
    BUTTON(2, "キャンセル", 76, 79, 50, 14),
};

// The field and the wall share one layout. The last line is a message of two
// lines, empty while the grid is built from what the fields say.
constexpr DialogControl DIALOG_GRID[] = {
    LABEL("corner", 6, 10, 40, 8),
    EDIT(1001, 50, 8, 42, 12), EDIT(1002, 95, 8, 42, 12), EDIT(1003, 140, 8, 42, 12),
    LABEL("rows", 6, 26, 40, 8),
    EDIT(1004, 50, 24, 42, 12),
    LABEL("columns", 6, 42, 40, 8),
    EDIT(1005, 50, 40, 42, 12),
    LABEL("block size", 6, 58, 40, 8),
    EDIT(1006, 50, 56, 42, 12),
    MESSAGE(1010, 6, 74, 176, 20),
};

// Four channel rows 16 units apart, then a message 20 units high at y 74; like the grid panels, it
// has no OK or Cancel button.
constexpr DialogControl DIALOG_108[] = {
    LABEL("red", 6, 10, 30, 8),
    EDIT(1001, 40, 8, 42, 12),
    LABEL("green", 6, 26, 30, 8),
    EDIT(1002, 40, 24, 42, 12),
    LABEL("blue", 6, 42, 30, 8),
    EDIT(1003, 40, 40, 42, 12),
    LABEL("alpha", 6, 58, 30, 8),
    EDIT(1004, 40, 56, 42, 12),
    MESSAGE(1010, 6, 74, 150, 20),
};

// Its texts are the Japanese ones; english.cpp glosses the caption, the language label, the
// Japanese box and the folder label under the same strings. OK and Cancel end at 103 + 14 = 117,
// inside the panel height of 124.
constexpr DialogControl DIALOG_109[] = {
    LABEL("言語", 7, 10, 50, 8),
    CHECK(IDC_SETTINGS_JAPANESE, "日本語", 60, 9, 50, 10),
    CHECK(IDC_SETTINGS_ENGLISH, "English", 115, 9, 50, 10),
    LABEL("クイック保存のフォルダ (空: 作業フォルダ)", 7, 28, 200, 8),
    EDIT(IDC_SETTINGS_FOLDER, 7, 39, 200, 14),
    CHECK(IDC_SETTINGS_MARKER, "編集中のエミッタに印を付ける", 7, 58, 200, 10),
    CHECK(IDC_SETTINGS_QUICK_PRESSES, "1 コマより短いキー操作も数える", 7, 71, 200, 10,
          "オン: 2 回の描画の間に押して離したキーも、次のコマで 1 回押したことにする (遅いマシンでも押下を失わない)"),
    MESSAGE(IDC_SETTINGS_MESSAGE, 7, 84, 200, 16),
    DEFBUTTON(1, "OK", 103, 103, 50, 14),
    BUTTON(2, "キャンセル", 157, 103, 50, 14),
};

// The extras of the edited emitter: how it blends and emits on the left, where
// its particles start and the forces on them beside it, its bursts below; its
// particles' look in a third column, and the flipbook's preview at the bottom.
constexpr int XA = 6, XB = 170;      // the two columns' labels
// Each field column starts 92 units right of its label column (98 − 6 and 262 − 170), leaving the
// 90-wide labels a 2-unit gap.
constexpr int EA = 98, EB = 262;     // their fields
// EC keeps the same 92-unit offset; the swatches at EC + 146 end at 468 + 146 + 16 = 630, and the
// 254-wide bar and plot end at 376 + 254 = 630, inside the panel width of 634.
constexpr int XC = 376, EC = XC + 92;  // the look's column
// Rows in each column step 15 units. Triple fields are 34 wide and 36 apart, so EB's last one ends
// at 262 + 72 + 34 = 368, before the third column at 376. The burst fields 1027 to 1030 sit beside
// list 1026 and, by its tip, edit the burst selected there. The preview at y 313, 100 high, ends
// at 413 of the panel height of 418.
constexpr DialogControl DIALOG_110[] = {
    MESSAGE(1034, XA, 4, 164, 8),
    LABEL("ブレンド", XA, 20, 90, 8),
    COMBO(1001, EA, 18, 66, 12, "この EMITTER の粒子の合成方法。「エフェクトに従う」は Add / Sub のスイッチのとおり"),
    LABEL("並べ替え", XA, 35, 90, 8),
    COMBO(1002, EA, 33, 66, 12, "独自の合成で描く粒子の順番。「奥から手前」は半透明の煙に"),
    CHECK(1003, "一定の割合で放出する", XA, 50, 160, 10,
          "オン: 下の放出率で放出する。オフ: 1 回の更新につき 1 個 (バーストはどちらでも加わる)"),
    LABEL("放出率 (個/秒)", XA, 65, 90, 8),
    EDIT(1004, EA, 63, 60, 12, "1 秒あたりの粒子の数 (0 以上; 0 はバーストだけ)"),
    CHECK(1005, "放出時間を区切る", XA, 80, 160, 10, "オン: 遅延のあと放出時間だけ放出する。オフ: いつまでも放出する"),
    LABEL("放出時間 (秒)", XA, 95, 90, 8),
    EDIT(1006, EA, 93, 60, 12, "遅延のあと放出する時間 (秒, 0.016 以上)"),
    CHECK(1007, "ループ", XA, 110, 160, 10, "放出時間が終わるたびに最初から放出する (バーストの時間も各ループの始めから)"),
    LABEL("遅延 (秒)", XA, 125, 90, 8),
    EDIT(1008, EA, 123, 60, 12, "最初の粒子までの時間 (秒, 0 以上)"),
    LABEL("事前実行 (秒)", XA, 140, 90, 8),
    EDIT(1009, EA, 138, 60, 12, "開始時にまとめて進めておく時間 (秒, 0 から 60): ループが初めから定常の姿で始まる"),
    LABEL("寿命のばらつき (± 更新)", XA, 155, 90, 8),
    EDIT(1010, EA, 153, 60, 12, "life に足す一様な乱数の幅 (± 更新回数, 0 以上; 寿命は最低 1)"),
    LABEL("半径のばらつき (± 単位)", XA, 170, 90, 8),
    EDIT(1011, EA, 168, 60, 12, "radius に足す一様な乱数の幅 (± 単位, 0 以上; 半径は最低 0)"),

    LABEL("開始位置の形", XB, 20, 90, 8),
    COMBO(1012, EB, 18, 70, 12, "粒子が center のまわりのどこから出るか"),
    LABEL("形の半径 (単位)", XB, 35, 90, 8),
    EDIT(1013, EB, 33, 60, 12, "球・円・円錐の底面の半径 (単位, 0 以上)"),
    LABEL("箱の大きさ x y z (単位)", XB, 50, 90, 8),
    EDIT(1014, EB, 48, 34, 12, "箱の x 方向の辺の長さ (単位, 0 以上)"),
    EDIT(1015, EB + 36, 48, 34, 12, "箱の y 方向の辺の長さ (単位, 0 以上)"),
    EDIT(1016, EB + 72, 48, 34, 12, "箱の z 方向の辺の長さ (単位, 0 以上)"),
    LABEL("円錐の角度 (°)", XB, 65, 90, 8),
    EDIT(1017, EB, 63, 60, 12, "円錐の開きの半分の角度 (度, 0 から 90); 円錐は +y に開く"),
    CHECK(1018, "表面から出す", XB, 80, 180, 10, "オン: 球の表面・円の縁・箱の面から出す。オフ: 内側から"),
    LABEL("加速度 x y z (単位/更新²)", XB, 98, 90, 8),
    EDIT(1019, EB, 96, 34, 12, "毎回の更新で速度に足す x (単位/更新²); 元の動きのあとに加わる"),
    EDIT(1020, EB + 36, 96, 34, 12, "毎回の更新で速度に足す y (単位/更新²); 浮力は正、重力は負"),
    EDIT(1021, EB + 72, 96, 34, 12, "毎回の更新で速度に足す z (単位/更新²)"),
    LABEL("抵抗 (0〜1)", XB, 113, 90, 8),
    EDIT(1022, EB, 111, 60, 12, "毎回の更新で失う速さの割合 (0 から 1)"),
    CHECK(1023, "ノイズ", XB, 128, 180, 10, "なめらかな乱流で粒子を揺らす"),
    LABEL("ノイズの強さ (単位/更新)", XB, 143, 90, 8),
    EDIT(1024, EB, 141, 60, 12, "乱流の強さ (単位/更新, 0 以上)"),
    LABEL("ノイズの細かさ (1/単位)", XB, 158, 90, 8),
    EDIT(1025, EB, 156, 60, 12, "乱流の模様の細かさ (1 単位あたり, 0.001 以上)"),

    LABEL("バースト (最大 16)", XA, 190, 158, 8),
    LIST(1026, XA, 201, 158, 74, "バーストの一覧: 選ぶと右の欄で編集できる"),
    LABEL("時間 (秒)", XB, 192, 90, 8),
    EDIT(1027, EB, 190, 60, 12, "ループの始めから最初の放出までの時間 (秒, 0 以上)"),
    LABEL("個数", XB, 207, 90, 8),
    EDIT(1028, EB, 205, 60, 12, "1 回に出す粒子の数 (1 から 65536)"),
    LABEL("間隔 (秒)", XB, 222, 90, 8),
    EDIT(1029, EB, 220, 60, 12, "くり返しの間隔 (秒; 回数が 1 でなければ 0.016 以上)"),
    LABEL("回数 (0: 無限)", XB, 237, 90, 8),
    EDIT(1030, EB, 235, 60, 12, "放出する回数 (0 以上; 0 はいつまでも)"),
    BUTTON(1031, "追加", XB, 255, 60, 14, "バーストを一覧の最後に加える (16 個まで)"),
    BUTTON(1032, "削除", EB, 255, 60, 14, "選んだバーストを一覧から除く"),
    MESSAGE(1035, XA, 282, 164, 8),
    BUTTON(1033, "エクストラをリセット", EB - 20, 279, 90, 14, "この EMITTER の追加設定をすべて消し、元の動きに戻す"),

    // The particles' look over their life in a third column: colour,
    // start colour, size, spin and frames; the flipbook's preview below the bursts.
    CHECK(1036, "寿命で色を変える", XC, 18, 200, 10,
          "オン: 粒子の色を寿命に沿ったグラデーションで掛ける (白の不透明から透明へで始まる)。オフ: 元のフェードのまま"),
    DATA(ControlKind::KeyBar, 1037, XC, 31, 254, 26,
         "寿命に沿った色 (左が誕生、右が消滅)。印をクリックで選び、ドラッグで動かす。空いた所をクリックでキーを加える"),
    BUTTON(1038, "キーを追加", XC, 61, 80, 14, "選んだキーの隣にキーを加える (8 個まで)"),
    BUTTON(1039, "キーを削除", XC + 84, 61, 80, 14, "選んだキーを除く (2 個は残る)"),
    LABEL("キーの位置 (0〜1)", XC, 81, 90, 8),
    EDIT(1040, EC, 79, 50, 12, "選んだキーの寿命の位置 (0 から 1; 隣のキーの間)"),
    LABEL("キーの色 r g b a", XC, 96, 90, 8),
    EDIT(1041, EC, 94, 34, 12, "選んだキーの赤 (0 から 1)"),
    EDIT(1042, EC + 36, 94, 34, 12, "選んだキーの緑 (0 から 1)"),
    EDIT(1043, EC + 72, 94, 34, 12, "選んだキーの青 (0 から 1)"),
    EDIT(1044, EC + 108, 94, 34, 12, "選んだキーの不透明度 (0 から 1)"),
    DATA(ControlKind::ColorSwatch, 1045, EC + 146, 94, 16, 12, "選んだキーの色: クリックで色を選ぶ"),
    CHECK(1046, "開始色をばらつかせる", XC, 114, 200, 10,
          "オン: 粒子ごとに color とこの色の間のどこかの色で始める"),
    LABEL("2 つめの開始色 r g b a", XC, 129, 90, 8),
    EDIT(1047, EC, 127, 34, 12, "2 つめの開始色の赤 (0 から 1)"),
    EDIT(1048, EC + 36, 127, 34, 12, "2 つめの開始色の緑 (0 から 1)"),
    EDIT(1049, EC + 72, 127, 34, 12, "2 つめの開始色の青 (0 から 1)"),
    EDIT(1050, EC + 108, 127, 34, 12, "2 つめの開始色の不透明度 (0 から 1)"),
    DATA(ControlKind::ColorSwatch, 1051, EC + 146, 127, 16, 12, "2 つめの開始色: クリックで色を選ぶ"),
    CHECK(1052, "寿命で大きさを変える", XC, 148, 200, 10, "オン: 粒子の半径を寿命に沿った曲線で掛ける (1 のまま平らで始まる)"),
    DATA(ControlKind::CurvePlot, 1053, XC, 161, 254, 72,
         "寿命に沿った大きさの倍率 (左が誕生、右が消滅)。点をクリックで選び、ドラッグで動かす。空いた所をクリックで点を加える"),
    BUTTON(1054, "点を追加", XC, 237, 80, 14, "選んだ点の隣に点を加える (8 個まで)"),
    BUTTON(1055, "点を削除", XC + 84, 237, 80, 14, "選んだ点を除く (2 個は残る)"),
    LABEL("点の位置 (0〜1)", XC, 257, 90, 8),
    EDIT(1056, EC, 255, 50, 12, "選んだ点の寿命の位置 (0 から 1; 隣の点の間)"),
    LABEL("大きさの倍率", XC, 272, 90, 8),
    EDIT(1057, EC, 270, 50, 12, "選んだ点での半径の倍率 (0 以上)"),
    CHECK(1058, "回転", XC, 290, 200, 10, "オン: 粒子を視線のまわりに回す (開始角度と回転速度は粒子ごとに最小と最大の間)"),
    LABEL("開始角度 (°)", XC, 305, 90, 8),
    EDIT(1059, EC, 303, 50, 12, "開始角度の最小 (度)"),
    EDIT(1060, EC + 54, 303, 50, 12, "開始角度の最大 (度)"),
    LABEL("回転速度 (°/秒)", XC, 320, 90, 8),
    EDIT(1061, EC, 318, 50, 12, "回転速度の最小 (度/秒; 負は逆回り)"),
    EDIT(1062, EC + 54, 318, 50, 12, "回転速度の最大 (度/秒; 負は逆回り)"),
    CHECK(1063, "フリップブック", XC, 338, 200, 10, "オン: テクスチャを列 × 行のコマに分け、コマを順に見せる"),
    LABEL("列 × 行 (1〜64)", XC, 353, 90, 8),
    EDIT(1064, EC, 351, 34, 12, "テクスチャの横のコマ数 (1 から 64)"),
    EDIT(1065, EC + 38, 351, 34, 12, "テクスチャの縦のコマ数 (1 から 64)"),
    LABEL("コマ/秒 (0: 寿命)", XC, 368, 90, 8),
    EDIT(1066, EC, 366, 50, 12, "1 秒あたりのコマ数 (0 以上; 0 は寿命の間に全部のコマ)"),
    CHECK(1067, "ランダムなコマから", XC, 384, 120, 10, "オン: 粒子ごとにランダムなコマから始める"),
    CHECK(1068, "コマをループ", XC + 126, 384, 120, 10, "オン: 最後のコマのあと最初に戻る。オフ: 最後のコマで止まる"),
    LABEL("フリップブックのプレビュー", XA, 302, 200, 8),
    DATA(ControlKind::Picture, 1069, XA, 313, 364, 100,
         "この EMITTER のテクスチャの今のコマ (列 × 行とコマ/秒のとおりに進む)"),
};

// The texture table: every texture as a thumbnail; a click gives it to the edited emitter.
constexpr DialogControl DIALOG_111[] = {
    MESSAGE(1002, 6, 4, 280, 8),
    DATA(ControlKind::PictureGrid, 1001, 6, 16, 280, 200,
         "テクスチャの一覧 (番号とファイル名)。クリックで編集中の EMITTER のテクスチャにする"),
};

// The emitters in use as rows (slot, name, texture, blend), the selected
// one's name and the commands above them, and beside each row its hide and
// solo check boxes: row r's are 1100 + r and 1140 + r, hidden while the list
// has fewer rows.
constexpr int LIST_TOP = 60;
// The hide and solo columns lie right of the list, which spans x 6 to 234; their header labels
// start 4 and 2 units left of these so they sit over the 10-wide boxes.
constexpr int HIDE_X = 240, SOLO_X = 266;
// Sets both the list's height and the number of check box pairs; their ids run 1100 to 1131 and
// 1140 to 1171, so the two ranges stay apart while this is at most 40.
constexpr int LIST_ROWS = 32;
// Must equal the number of entries written out in EmitterListControls' initializer, 12, so the
// loop's boxes start right after them and overwrite none.
constexpr int EMITTER_LIST_FIXED = 12;
// 12 + 2 × 32 = 76 entries: the fixed controls, then one hide box and one solo box per row.
constexpr int EMITTER_LIST_COUNT = EMITTER_LIST_FIXED + 2 * LIST_ROWS;
// A constexpr function because the row boxes come from a loop, which a braced C array cannot
// express; the whole table is still built at compile time through DIALOG_112.
constexpr std::array<DialogControl, EMITTER_LIST_COUNT> EmitterListControls() {
  // The outer braces are for std::array and the inner ones for its built-in array; the 64 entries
  // after the listed ones start value-initialised, and the loop fills each of them.
  std::array<DialogControl, EMITTER_LIST_COUNT> c{{
      MESSAGE(1010, 6, 4, 284, 8),
      LABEL("名前", 6, 18, 40, 8),
      EDIT(1002, 48, 16, 180, 12,
           "選んだ EMITTER の名前 (1 から 64 文字)。空や長すぎる名前は受け付けず、元の名前のままにする"),
      BUTTON(1003, "追加", 6, 32, 54, 14, "空いている最初のスロットに EMITTER を加え、それを選ぶ"),
      BUTTON(1004, "削除", 63, 32, 54, 14, "選んだ EMITTER を除き、その粒子を消す"),
      BUTTON(1005, "複製", 120, 32, 54, 14,
             "選んだ EMITTER を設定と名前ごと空いている最初のスロットに写し、写しを選ぶ"),
      BUTTON(1006, "上へ", 177, 32, 54, 14, "選んだ EMITTER を一覧で 1 つ上の EMITTER とスロットごと入れ替える"),
      BUTTON(1007, "下へ", 234, 32, 54, 14, "選んだ EMITTER を一覧で 1 つ下の EMITTER とスロットごと入れ替える"),
      LABEL("スロット・名前・テクスチャ・ブレンド", 6, 50, 230, 8),
      LABEL("隠す", HIDE_X - 4, 50, 26, 8),
      LABEL("ソロ", SOLO_X - 2, 50, 26, 8),
      DATA(ControlKind::PictureList, 1001, 6, LIST_TOP, 228, LIST_ROWS * LIST_ROW_UNITS,
           "使用中の EMITTER (スロット順)。クリックで編集する EMITTER にする"),
  }};
  for (int r = 0; r < LIST_ROWS; ++r) {
    // Each box sits 1 unit below the top of its row, so row 0's boxes are at y 61.
    const int y = LIST_TOP + r * LIST_ROW_UNITS + 1;
    // Hide and solo boxes interleave: row r takes indices 12 + 2r and 13 + 2r, so row 0 uses 12
    // and 13 and row 31 the last two, 74 and 75.
    c[EMITTER_LIST_FIXED + 2 * r] = CHECK(1100 + r, "", HIDE_X, y, 10, 9,
                          "この行の EMITTER の粒子を描かない (動きはそのまま。保存も元に戻すもしない)");
    c[EMITTER_LIST_FIXED + 1 + 2 * r] = CHECK(1140 + r, "", SOLO_X, y, 10, 9,
                          "ソロ: ソロの EMITTER だけを描く (隠したものは隠れたまま。保存も元に戻すもしない)");
  }
  return c;
}
// A namespace-scope constexpr with static storage, so the pointer DIALOG takes from it with data()
// stays valid for the program's life.
constexpr std::array<DialogControl, EMITTER_LIST_COUNT> DIALOG_112 = EmitterListControls();

// An export as the command line makes it, with the camera as the user sees
// it: what to write and how, then the run's progress and outcome, then the
// view the effect keeps for exports.
constexpr int EX = 92;  // the fields' column
// Rows step 16 units with labels at x 6 and fields at EX; the last buttons, at y 253, end at 267,
// inside the panel height of 273.
constexpr DialogControl DIALOG_113[] = {
    LABEL("種類", 6, 8, 84, 8),
    COMBO(1001, EX, 6, 110, 14, "書き出す形: 連番 PNG (フォルダ)、スプライトシート (PNG と JSON)、GIF"),
    LABEL("ファイル", 6, 24, 84, 8),
    EDIT(1002, EX, 22, 150, 12, "書き出し先: 連番 PNG はフォルダ、シートは .png、GIF は .gif"),
    BUTTON(1003, "参照...", EX + 154, 21, 46, 14, "書き出し先を選ぶ"),
    LABEL("大きさ (幅 × 高さ)", 6, 40, 84, 8),
    EDIT(1004, EX, 38, 40, 12, "1 コマの幅 (ピクセル, 1 から 4096)"),
    EDIT(1005, EX + 44, 38, 40, 12, "1 コマの高さ (ピクセル, 1 から 4096)"),
    LABEL("コマ数", 6, 56, 84, 8),
    EDIT(1006, EX, 54, 40, 12, "書き出すコマの数 (1 から 100000)"),
    LABEL("コマの間隔 (更新)", 6, 72, 84, 8),
    EDIT(1007, EX, 70, 40, 12, "コマとコマの間の更新の数 (1 更新は 16 ミリ秒)"),
    LABEL("ウォームアップ (更新)", 6, 88, 84, 8),
    EDIT(1008, EX, 86, 40, 12, "最初のコマまでに進める更新の数"),
    LABEL("背景", 6, 104, 84, 8),
    EDIT(1009, EX, 102, 84, 12,
         "空欄: 粒子だけなら透明、シーンなら画面のクリア色。transparent、black、white、#RRGGBB も書ける"),
    CHECK(1010, "シーンも描く (地面・空・影)", 6, 118, 200, 10, "オン: 地面と空と影も描く。オフ: 粒子だけ"),
    LABEL("アルファ", 6, 134, 84, 8),
    COMBO(1011, EX, 132, 110, 14,
          "透明な背景のアルファ: ストレート (色をアルファで割る) か乗算済み (ONE, ONE_MINUS_SRC_ALPHA で重ねる)"),
    CHECK(1012, "ループを閉じる", 6, 150, 200, 10,
          "オン: 最後のコマが最初のコマにつながるよう、ウォームアップとコマ数を選び直す"),
    MESSAGE(1017, 6, 164, 288, 8),
    BUTTON(1013, "エクスポート", 6, 177, 70, 14, "今のカメラで、エフェクトの新しい再生を書き出す"),
    BUTTON(1014, "キャンセル", 80, 177, 70, 14, "書き出しを止める (書き出し先は元のまま)"),
    DATA(ControlKind::ProgressBar, 1015, 6, 195, 288, 10, "書き出したコマの割合"),
    MESSAGE(1016, 6, 209, 288, 18),
    MESSAGE(1019, 6, 233, 288, 18),
    BUTTON(1018, "この視点をエフェクトに保存", 6, 253, 130, 14,
           "今のカメラをエフェクトの視点として保存する (コマンドラインの書き出しもこの視点を使う)"),
    BUTTON(1020, "保存した視点を消す", 140, 253, 100, 14, "エフェクトの視点を消す (書き出しは最初のカメラから)"),
};

// Takes the table as a reference to a C array, so N is deduced from it and the control count
// cannot drift from the table's length.
template <std::size_t N>
constexpr DialogResource DIALOG(int id, const char* caption, int cx, int cy, const DialogControl (&controls)[N]) {
  // Every panel gets the same font name, size 8 and PANEL_STYLE; only the id, caption, size and
  // controls differ. The resource keeps a pointer to the table, so the table must outlive it, as
  // these namespace-scope arrays do.
  return {id, caption, cx, cy, "MS Shell Dlg", 8, PANEL_STYLE, controls, N};
}
template <std::size_t N>
constexpr DialogResource DIALOG(int id, const char* caption, int cx, int cy,
                                const std::array<DialogControl, N>& controls) {
  // The overload for DIALOG_112's generated std::array; passing a temporary array here would leave
  // the stored pointer dangling.
  return {id, caption, cx, cy, "MS Shell Dlg", 8, PANEL_STYLE, controls.data(), N};
}

// Eleven panels; the field and wall entries share DIALOG_GRID under different ids and captions.
// The list panel's height is LIST_TOP, plus the list's own height, plus a 6-unit margin below it.
constexpr DialogResource DIALOGS[] = {
    DIALOG(IDD_EMITTER_STATUS, "Glimmerloom - Emitter Status", 240, 184, DIALOG_102),
    DIALOG(IDD_PARTICLE_STATUS, "Parrticle Status Panel", 199, 132, DIALOG_104),
    DIALOG(IDD_SKY_DOME, "SkyDomeStatus", 126, 93, DIALOG_105),
    DIALOG(IDD_MESH_FIELD, "MeshFieldStatus", 188, 100, DIALOG_GRID),
    DIALOG(IDD_MESH_WALL, "MeshWallStatus", 188, 100, DIALOG_GRID),
    DIALOG(IDD_CLEAR_COLOR, "ScreenClearColor", 162, 100, DIALOG_108),
    DIALOG(IDD_TOOL_SETTINGS, "ツールの設定", 214, 124, DIALOG_109),
    DIALOG(IDD_EMITTER_EXTRAS, "EMITTER_EXTRA", 634, 418, DIALOG_110),
    DIALOG(IDD_TEXTURES, "TEXTURE", 292, 222, DIALOG_111),
    DIALOG(IDD_EMITTER_LIST, "EMITTER_LIST", 296, LIST_TOP + LIST_ROWS * LIST_ROW_UNITS + 6, DIALOG_112),
    DIALOG(IDD_EXPORT, "EXPORT", 300, 273, DIALOG_113),
};

}  // namespace

// Scans DIALOGS in order and returns the first entry with this id, or nullptr when no panel has
// it, so callers must check before use.
const DialogResource* FindDialog(int id) {
  for (const DialogResource& d : DIALOGS)
    if (d.id == id) return &d;
  return nullptr;
}

}  // namespace res
