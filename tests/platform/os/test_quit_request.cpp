// A termination signal while the editor runs (the window system turns it into
// a quit event): WM_QUIT is posted once, and from then on every message box
// gives the answer that does nothing, whatever the run or a script would have
// answered, and the file browser chooses nothing.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/os/os.h"
#include "platform/os/system.h"
#include "platform/platform.h"
#include "platform/ui/file_dialog.h"

TEST(QuitRequest, BoxesAndTheBrowserGiveWayWithTheAnswerThatDoesNothing) {
  plat::Options options;
  options.headless = true;
  options.answer = plat::Answer::Yes;
  ASSERT_TRUE(plat::Startup(options));
  EXPECT_EQ(plat::MessageBox(nullptr, "save?", "c", plat::MB_YESNOCANCEL), plat::IDYES);  // as the run answers
  EXPECT_FALSE(plat::QuitRequested());

  SDL_Event quit{};
  quit.type = SDL_QUIT;  // what the window system's signal handler sends
  ASSERT_EQ(SDL_PushEvent(&quit), 1);
  plat::MSG msg;
  ASSERT_TRUE(plat::PeekMessage(&msg));
  EXPECT_EQ(msg.message, plat::WM_QUIT);
  EXPECT_TRUE(plat::QuitRequested());

  struct Case {
    UINT type;
    int answer;
    const char* name;  // as the dump's messages have it
  };
  const Case cases[] = {
      {plat::MB_YESNOCANCEL, plat::IDCANCEL, "cancel"},
      {plat::MB_YESNO, plat::IDNO, "no"},
      {plat::MB_YESNO | plat::MB_DEFBUTTON2, plat::IDNO, "no"},
      {plat::MB_OKCANCEL, plat::IDCANCEL, "cancel"},
      {plat::MB_OK | plat::MB_ICONERROR, plat::IDOK, "ok"},
  };
  for (const Case& c : cases) {
    plat::QueueMessageBoxAnswer(plat::Answer::Yes);  // a script's answer is not taken either
    EXPECT_EQ(plat::MessageBox(nullptr, "text", "caption", c.type), c.answer) << c.type;
    EXPECT_EQ(plat::ShownMessages().back().answer, c.name) << c.type;
  }

  // A browser with an answer waiting chooses nothing, and leaves the folder.
  const std::string folder = plat::GetCurrentDirectory();
  plat::QueueFileDialogAnswer("/");
  plat::OPENFILENAME ofn;
  ofn.lpstrFilter = "All\0*.*\0";
  EXPECT_FALSE(plat::GetOpenFileName(&ofn));
  EXPECT_EQ(plat::GetCurrentDirectory(), folder);
  plat::ClearFileDialogAnswers();

  // One quit message, however many boxes came after.
  while (plat::PeekMessage(&msg)) EXPECT_NE(msg.message, plat::WM_QUIT);
  plat::Shutdown();
}
