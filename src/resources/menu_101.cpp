// Menu 101: the main window's menu bar.
#include "resources/resources.h"

namespace res {
namespace {

// Popups carry id 0, so only items are told apart by their id.
constexpr MenuEntry POPUP(const char* text) { return {MenuEntryKind::Popup, 0, text}; }
constexpr MenuEntry ITEM(int id, const char* text) { return {MenuEntryKind::Item, id, text}; }
constexpr MenuEntry SEPARATOR{MenuEntryKind::Separator, 0, ""};

// A flat table read in order, where each POPUP opens a new top-level menu. Ids are not in numeric
// order and are matched by value only, so an entry's id, not its place, ties it to its command.
constexpr MenuEntry MENU_101[] = {
    POPUP("ファイル(&F)"),
    ITEM(40001, "新規"),
    ITEM(40002, "開く"),
    SEPARATOR,
    ITEM(40032, "とりあえず保存(&Q)"),
    ITEM(40003, "上書き保存(&S)"),
    ITEM(40004, "名前を付けて保存"),
    SEPARATOR,
    ITEM(40026, "hファイル出力"),
    ITEM(40103, "エクスポート..."),
    SEPARATOR,
    ITEM(40005, "終了(&X)"),

    POPUP("編集(&E)"),
    ITEM(40006, "元に戻す"),
    ITEM(40007, "やり直し"),
    ITEM(40008, "切り取り"),
    ITEM(40009, "コピー"),
    ITEM(40010, "貼り付け"),
    ITEM(40011, "全て選択"),

    POPUP("ツール(&T)"),
    ITEM(40012, "ツールの設定(T)"),
    SEPARATOR,
    ITEM(40025, "EMITTER_EDITパネル(&E)"),
    ITEM(40035, "PARTICLE_STATUSパネル(&P)"),
    SEPARATOR,
    ITEM(40027, "MESH_FIELDパネル(&F)"),
    ITEM(40028, "MESH_WALLパネル(&W)"),
    ITEM(40029, "MESH_DOMEパネル(&D)"),
    SEPARATOR,
    ITEM(40030, "screen_clear_colorの設定"),
    SEPARATOR,
    ITEM(40016, "閉じる(&X)"),

    POPUP("レンダリング(&R)"),
    ITEM(40018, "ソリッド(&S)"),
    SEPARATOR,
    ITEM(40019, "ワイヤーフレーム(&W)"),
    ITEM(40021, "ポイント(&P)"),
    ITEM(40022, "force 32-bit size enum(&F)"),
    SEPARATOR,
    ITEM(40033, "加算合成(&A)"),
    ITEM(40034, "減算合成(&S)"),
    SEPARATOR,
    ITEM(40024, "カメラRESET( &V )"),
    SEPARATOR,
    ITEM(40020, "閉じる(&X)"),

    POPUP("オブジェクト(&X)"),
    ITEM(40031, "EMITTERの追加(&A)"),
    SEPARATOR,
    ITEM(40100, "EMITTER_EXTRAパネル"),
    ITEM(40101, "TEXTUREパネル"),
    ITEM(40102, "EMITTER_LISTパネル"),

    POPUP("ヘルプ(H)"),
    ITEM(40017, "バージョン情報(A)"),
};

// The count comes from the array's size, so adding entries to MENU_101 needs no change here; a new
// menu needs its own row with a unique id.
constexpr MenuResource MENUS[] = {
    {IDR_MENU_MAIN, MENU_101, sizeof MENU_101 / sizeof MENU_101[0]},
};

}  // namespace

// A linear search over MENUS. The pointer returned refers to static tables and stays valid for the
// whole run; any id other than IDR_MENU_MAIN gives null.
const MenuResource* FindMenu(int id) {
  for (const MenuResource& m : MENUS)
    if (m.id == id) return &m;
  return nullptr;
}

}  // namespace res
