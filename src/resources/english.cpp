// The English interface's texts, after the glosses of the Japanese ones.
#include "resources/resources.h"

namespace res {
namespace {

// Pairs of a Japanese text, written exactly as the menus, panels and messages spell it (mnemonics
// and full-width characters included), and its English text. Where a text is a format, the English
// keeps the same number and order of %s: the range message has three, the read-only one two and
// the version text four, so both texts can take the same arguments. Mnemonics move to a letter of
// the English word, as with &Quick save and MESH_&FIELD. The two device messages differ only by a
// trailing (%s) line.
constexpr Gloss GLOSSES[] = {
    // Menu 101
    {"ファイル(&F)", "&File"},
    {"新規", "New"},
    {"開く", "Open"},
    {"とりあえず保存(&Q)", "&Quick save"},
    {"上書き保存(&S)", "&Save"},
    {"名前を付けて保存", "Save as"},
    {"hファイル出力", "h-file output"},
    {"終了(&X)", "E&xit"},
    {"編集(&E)", "&Edit"},
    {"元に戻す", "Undo"},
    {"やり直し", "Redo"},
    {"切り取り", "Cut"},
    {"コピー", "Copy"},
    {"貼り付け", "Paste"},
    {"全て選択", "Select all"},
    {"ツール(&T)", "&Tools"},
    {"ツールの設定(T)", "Tool settings (T)"},
    {"EMITTER_EDITパネル(&E)", "&EMITTER_EDIT panel"},
    {"PARTICLE_STATUSパネル(&P)", "&PARTICLE_STATUS panel"},
    {"MESH_FIELDパネル(&F)", "MESH_&FIELD panel"},
    {"MESH_WALLパネル(&W)", "MESH_&WALL panel"},
    {"MESH_DOMEパネル(&D)", "MESH_&DOME panel"},
    {"screen_clear_colorの設定", "screen_clear_color setting"},
    {"閉じる(&X)", "&Close"},
    {"レンダリング(&R)", "&Rendering"},
    {"ソリッド(&S)", "&Solid"},
    {"ワイヤーフレーム(&W)", "&Wireframe"},
    {"ポイント(&P)", "&Point"},
    {"加算合成(&A)", "&Additive blending"},
    {"減算合成(&S)", "&Subtractive blending"},
    {"カメラRESET( &V )", "Camera RESET( &V )"},
    {"オブジェクト(&X)", "&Object"},
    {"EMITTERの追加(&A)", "&Add EMITTER"},
    {"ヘルプ(H)", "Help (H)"},
    {"バージョン情報(A)", "Version information (A)"},
    // Dialogs 102, 104, 105
    {"キャンセル", "Cancel"},
    // Dialogs 106, 107: why the field or the wall cannot be built from the panel's values
    {"この値では作れません (%s が数ではありません)", "This value cannot be built (%s is not a number)"},
    {"この値では作れません (%s が有限の数ではありません)", "This value cannot be built (%s is not a finite number)"},
    {"この値では作れません (%s が整数ではありません)", "This value cannot be built (%s is not a whole number)"},
    {"この値では作れません (ブロックがありません)", "This value cannot be built (there are no blocks)"},
    {"この値では作れません (頂点が %s 個で、65536 個を超えます)",
     "This value cannot be built (%s vertices, more than 65536)"},
    {"この値では作れません (%s は %s から %s までです)", "This value cannot be built (%s must lie between %s and %s)"},
    {"この値では作れません", "This value cannot be built"},
    // Dialog 108
    {"この色にはできません (%s が数ではありません)", "This colour cannot be used (%s is not a number)"},
    {"この色にはできません (%s が有限の数ではありません)", "This colour cannot be used (%s is not a finite number)"},
    {"%s は 0 から 1 までなので %s にしました", "%s must lie between 0 and 1, so %s is used"},
    // The shell and the device
    {"終了しますか？", "Quit?"},
    {"注意", "Caution"},
    {"処理速度を下げます", "The processing speed will be lowered."},
    {"描画デバイスを作成できませんでした。\nOpenGL 3.3 core が必要です。\n(%s)",
     "The drawing device could not be created.\nOpenGL 3.3 core is needed.\n(%s)"},
    {"描画デバイスを作成できませんでした。\nOpenGL 3.3 core が必要です。",
     "The drawing device could not be created.\nOpenGL 3.3 core is needed."},
    // Keyboard and mouse
    {"警告！", "Warning!"},
    {"DirectInputオブジェクトが作れねぇ！", "The input object cannot be made!"},
    {"キーボードデバイスを作成できませんでした。", "The keyboard device could not be created."},
    {"キーボードのデータフォーマットを設定できませんでした。", "The keyboard's data format could not be set."},
    {"キーボードの協調モードを設定できませんでした。", "The keyboard's cooperative level could not be set."},
    {"マウスがねぇ！", "There is no mouse!"},
    {"マウスのデータフォーマットを設定できませんでした。", "The mouse's data format could not be set."},
    {"マウスの協調モードを設定できませんでした。", "The mouse's cooperative level could not be set."},
    // Emitter files
    {"ファイルが選択されていません", "No file has been selected."},
    {"ファイルが選択されました。\nファイル名は\n%s\nです。", "A file has been selected.\nThe file name is\n%s"},
    {"%sを保存できませんでした\n(%s)", "%s could not be saved\n(%s)"},
    {"%sで保存しました", "Saved as %s"},
    // Emitters through the clipboard, undo and redo
    {"貼り付けできません\n(%s)", "Cannot paste\n(%s)"},
    {"元に戻せませんでした\n(%s)", "Could not undo\n(%s)"},
    {"やり直せませんでした\n(%s)", "Could not redo\n(%s)"},
    // The scene's picture (F12)
    {"スクリーンショットを作成できませんでした", "The screenshot could not be made"},
    // Effect files, the C header, the status line
    {"無題", "Untitled"},
    {"未保存の変更があります", "unsaved changes"},
    {"拡張設定は.binファイルに保存されません", "the emitter's extras are not in a .bin file"},
    {"%sへの変更を保存しますか？", "Save the changes to %s?"},
    {"%sは読み取り専用のため上書きできません。\n(%s)\n別の名前で保存しますか？",
     "%s is read-only and cannot be overwritten.\n(%s)\nDo you want to save under another name?"},
    {"%sを開けませんでした\n(%s)", "%s could not be opened\n(%s)"},
    {"%sを書き出しました", "Wrote %s"},
    {"hファイルを出力できません\n(%s)", "The h-file cannot be output\n(%s)"},
    // The version box
    {"バージョン情報", "Version information"},
    {"Glimmerloom ver1.01\nビルド %s\n%s\nOpenGL %s\n%s", "Glimmerloom ver1.01\nBuild %s\n%s\nOpenGL %s\n%s"},
    // The tool settings (dialog 109, the settings file)
    {"ツールの設定", "Tool settings"},
    {"言語", "Language"},
    {"日本語", "Japanese"},
    {"クイック保存のフォルダ (空: 作業フォルダ)", "Quick save folder (empty: the working folder)"},
    {"このフォルダはありません", "There is no such folder"},
    {"設定を保存できませんでした (%s)", "The settings could not be saved (%s)"},
    {"ツールの設定を読めませんでした。既定の設定を使います。\n(%s)",
     "The tool settings could not be read. The defaults are used.\n(%s)"},
    // Textures, buffers, the debug manager
    {"テクスチャファイルの読み込みに失敗しました!", "The texture file could not be loaded!"},
    {"DEBUGテクスチャファイルの読み込みに失敗しました!", "DEBUG: the texture file could not be loaded!"},
    {"FIELDテクスチャファイルの読み込みに失敗しました!", "FIELD: the texture file could not be loaded!"},
    {"Domeテクスチャファイルの読み込みに失敗しました!", "Dome: the texture file could not be loaded!"},
    {"Shadowテクスチャファイルの読み込みに失敗しました!", "Shadow: the texture file could not be loaded!"},
    {"Wallテクスチャファイルの読み込みに失敗しました!", "Wall: the texture file could not be loaded!"},
    {"Cylinderテクスチャファイルの読み込みに失敗しました!", "Cylinder: the texture file could not be loaded!"},
    {"FINSIHERGAZEテクスチャファイルの読み込みに失敗しました!", "FINSIHERGAZE: the texture file could not be loaded!"},
    {"テクスチャの登録数が上限(256)に達しているため、これ以上追加できません。",
     "The texture table is full (256 textures): no more can be added."},
    {"バッファへの書き込みに失敗しました!!", "Writing to the buffer failed!!"},
    {"Indexへの書き込みに失敗しました!!", "Writing to the index buffer failed!!"},
    {"参照番号が正しくありません", "The reference number is not valid"},
};

}  // namespace

// Hands out the whole table without copying it: the pointer is to static storage and stays valid
// for the program's life, and count is set to the table's length, so the caller reads only entries
// 0 to count − 1. The entries keep the table's order; nothing here sorts them or checks whether a
// Japanese text is given twice.
const Gloss* EnglishGlosses(std::size_t& count) {
  // sizeof of the array over sizeof of one entry is the element count, fixed at compile time, so
  // adding or removing an entry needs no other change.
  count = sizeof GLOSSES / sizeof GLOSSES[0];
  return GLOSSES;
}

}  // namespace res
