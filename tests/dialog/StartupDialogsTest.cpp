// Scripted sessions of the start-up dialog and the name-entry dialog: what a
// player types and clicks, and what ends up in Boot.dat and in the name.
#include <gtest/gtest.h>

#include "DialogTestSupport.h"
#include "dialog/BootDialog.h"
#include "dialog/DialogPainter.h"
#include "dialog/NameEntryDlg.h"
#include "platform/TextCodec.h"
#include "platform/VirtualKeys.h"
#include "support/ByteBuilder.h"
#include "support/FakeWindowHost.h"
#include "support/Utf8Text.h"

namespace {

using namespace dialogtest;
using testsupport::ByteBuilder;
using testsupport::I32;

constexpr std::uint16_t kBootNote = 1005;
constexpr std::uint16_t kDrawingModeBox = 1006;

// Copies the bytes one char each, so the expected file compares directly with what ReadFile
// returns and a mismatch prints as a string.
std::string Bytes(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

class BootDialogTest : public cDialogFixture {
 protected:
  void SetUp() override {
    cDialogFixture::SetUp();
    // Boot.dat is read and written under user_data in the test folder, so the folder is made
    // before any dialog in these tests runs.
    std::filesystem::create_directories(m_Folder / "user_data");
  }
  // Builds the start-up dialog with the game title as caption and runs it modally; the tests
  // expect 1 for Start and 0 for Cancel or a close.
  int Run(cBootData& data, bool english = false) {
    cBootDialog dialog(&m_Owner, 0, nullptr, data, "Sample Quest", english);
    const int result = dialog.DoModal(0);
    m_Texts.clear();
    return result;
  }
  std::vector<std::string> m_Texts;
};

// Each case runs one scripted session, then checks the choices twice: in the cBootData the dialog
// filled, and in a fresh cBootData loaded from the saved file.
TEST_F(BootDialogTest, ChoicesAreSavedToBootDatAndReadBack) {
  struct sCase {
    const char* name;
    std::vector<sDialogInput> session;
    int result;
    int drawMode;
    int noShow;
  };
  // The dialog opens with Start focused; Tab goes on to Cancel, the checked
  // radio button, then the check box.
  const sCase cases[] = {
      {"Start at once keeps Direct3D", {sDialogInput::Answer(Answer::Ok)}, 1, 1, 0},
      {"Enter presses the default button", {sDialogInput::KeyPress(plat::VK_RETURN)}, 1, 1, 0},
      {"DirectDraw and do-not-show by keys",
       {sDialogInput::KeyPress(plat::VK_TAB), sDialogInput::KeyPress(plat::VK_TAB),
        sDialogInput::KeyPress(plat::VK_RIGHT), sDialogInput::KeyPress(plat::VK_TAB),
        sDialogInput::KeyPress(plat::VK_SPACE), sDialogInput::KeyPress(plat::VK_RETURN)},
       1, 0, 1},
      {"Shift+Tab walks back to the check box",
       {sDialogInput::KeyPress(plat::VK_TAB, true), sDialogInput::KeyPress(plat::VK_SPACE),
        sDialogInput::Answer(Answer::Yes)},
       1, 1, 1},
      {"DirectDraw by clicks", {sDialogInput::ClickAt(125, 52), sDialogInput::Answer(Answer::Ok)}, 1, 0, 0},
  };
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts without Boot.dat, so the Load below can only read what this case's session
    // saved.
    std::filesystem::remove(m_Folder / "user_data/Boot.dat");
    cBootData data;
    Script(c.session);
    EXPECT_EQ(c.result, Run(data));
    EXPECT_EQ(c.drawMode, data.m_nDrawMode);
    EXPECT_EQ(c.noShow, data.m_bNoShow);
    cBootData read;
    // A value no case expects, so a Load that left the field untouched cannot pass by chance.
    read.m_nDrawMode = 7;
    ASSERT_TRUE(read.Load());
    EXPECT_EQ(c.drawMode, read.m_nDrawMode);
    EXPECT_EQ(c.noShow, read.m_bNoShow);
  }
}

TEST_F(BootDialogTest, DirectDrawWithDoNotShowWritesTheTwentyByteFile) {
  cBootData data;
  data.m_nDrawMode = 0;
  // Shift+Tab from the focused Start goes round to the check box, the last in the tab order, and
  // Space checks it; with m_nDrawMode preset to 0 the saved values are 0 and 1.
  Script({sDialogInput::KeyPress(plat::VK_TAB, true), sDialogInput::KeyPress(plat::VK_SPACE),
          sDialogInput::Answer(Answer::Ok)});
  ASSERT_EQ(1, Run(data));
  // The whole file is compared: ByteBuilder's layout for 781 holding the two 32-bit values in
  // order, draw mode 0 and then do-not-show 1.
  EXPECT_EQ(Bytes(ByteBuilder().File(781, {I32(0), I32(1)}, {})), ReadFile("user_data/Boot.dat"));
}

TEST_F(BootDialogTest, CancelOrClosingEndsWithZeroAndWritesNothing) {
  for (const Answer answer : {Answer::No, Answer::Cancel}) {
    cBootData data;
    // The click picks DirectDraw first, so the case shows that even a changed choice is not saved
    // when the session ends with No or Cancel.
    Script({sDialogInput::ClickAt(125, 52), sDialogInput::Answer(answer)});
    EXPECT_EQ(0, Run(data));
    EXPECT_FALSE(Exists("user_data/Boot.dat"));
  }
}

TEST_F(BootDialogTest, NobodyToAnswerMeansStart) {
  cBootData data;
  // An empty script leaves nothing to answer; the dialog then ends as Start and saves its choices.
  Script({});
  EXPECT_EQ(1, Run(data));
  EXPECT_TRUE(Exists("user_data/Boot.dat"));
}

TEST_F(BootDialogTest, EnglishTextsAndTheGameTitleAsCaption) {
  for (const bool english : {false, true}) {
    cBootData data;
    cBootDialog dialog(&m_Owner, 0, nullptr, data, "Sample Quest", english);
    std::string start, cancel, caption;
    // Cancel is queued ahead, so DoModal returns 0 once the frame has been shown.
    plat::PushDialogInput(sDialogInput::Answer(Answer::Cancel));
    // Read the items while the dialog is open: from the frame it shows.
    sDialogRuntime& runtime = DialogRuntime();
    // The showFrame hook runs while the modal loop is showing a frame, so the items' texts and the
    // caption are read during DoModal.
    runtime.showFrame = [&](const plat::cPixelSurface&) {
      start = dialog.Form().GetText(1000);
      cancel = dialog.Form().GetText(1001);
      caption = dialog.Form().Caption();
    };
    EXPECT_EQ(0, dialog.DoModal(0));
    EXPECT_EQ(english ? "Start" : "ゲーム開始", start);
    EXPECT_EQ(english ? "Cancel" : "ゲーム中止", cancel);
    EXPECT_EQ("Sample Quest", caption);
  }
}

// The start-up dialog's items laid out in pixels as its window lays them
// out, with `note` as the text of the note under the drawing modes.
void LayOutBootDialog(plat::cWidgetForm& form, const std::string& note) {
  // Every edge is converted from dialog units on its own; right is the pixels of x + width, not
  // the pixels of x plus the pixels of width.
  const sDlgTemplate& layout = BootTemplate();
  form.SetSize(DialogUnitsToPixels(layout.width), DialogUnitsToPixels(layout.height));
  for (const sDlgItem& item : layout.items) {
    plat::sWidget widget;
    widget.id = item.id;
    widget.kind = item.kind;
    // Only the note's text differs between two layouts, so any pixel that differs between their
    // pictures is the note's ink.
    widget.text = item.id == kBootNote ? note : item.text;
    widget.rect = RECT{DialogUnitsToPixels(item.x), DialogUnitsToPixels(item.y), DialogUnitsToPixels(item.x + item.width),
                       DialogUnitsToPixels(item.y + item.height)};
    form.Add(widget);
  }
}

// The pixels that differ between two frames of one size.
std::vector<POINT> ChangedPixels(const plat::cPixelSurface& a, const plat::cPixelSurface& b) {
  // Walks a's width and height, so b must be at least as large as a.
  std::vector<POINT> changed;
  for (int y = 0; y < a.Height(); ++y) {
    for (int x = 0; x < a.Width(); ++x) {
      if (a.GetPixel(x, y) != b.GetPixel(x, y)) changed.push_back(POINT{x, y});
    }
  }
  return changed;
}

// The note of the start-up dialog, in either language, is drawn inside the
// drawing-mode group box, off its frame, and whole: it has as many pixels as
// the same text drawn on one line with nothing around it.
TEST(BootDialogLayoutTest, TheNoteStaysInsideTheDrawingModeBox) {
  // Both the box and the ink are measured in frame pixels, so the box's rect is shifted by this
  // offset.
  constexpr int kAt = 10;  // the dialog's place in the frame
  for (const char* note : {"詳細な設定は環境設定ファイル「System.ini」で行って下さい。",
                           "Configure the detail settings at \"System.ini\"."}) {
    SCOPED_TRACE(plat::Cp932ToUtf8(note));
    // Every paint gets a fresh 400 by 300 frame, so two pictures differ only through the forms
    // painted into them.
    const auto paint = [](const plat::cWidgetForm& form) {
      plat::cPixelSurface frame;
      frame.Create(400, 300, plat::ePixelDepth::Argb32);
      PaintDialog(frame, sPaintedDialog{&form, kAt, kAt, false, false});
      return frame;
    };
    plat::cWidgetForm withNote, withoutNote;
    LayOutBootDialog(withNote, note);
    LayOutBootDialog(withoutNote, "");
    const std::vector<POINT> noteInk = ChangedPixels(paint(withNote), paint(withoutNote));
    ASSERT_FALSE(noteInk.empty());

    const RECT box = withNote.Find(kDrawingModeBox)->rect;
    // The group box's rect, moved into the frame and shrunk by 2 pixels on each side; for example
    // a box left of 7 gives inside.left 19. Ink there stays clear of the box's frame lines.
    const RECT inside{kAt + box.left + 2, kAt + box.top + 2, kAt + box.right - 2, kAt + box.bottom - 2};
    for (const POINT& p : noteInk) {
      ASSERT_TRUE(p.x >= inside.left && p.x < inside.right && p.y >= inside.top && p.y < inside.bottom)
          << "(" << p.x << ", " << p.y << ") is outside the box " << inside.left << ".." << inside.right << " x "
          << inside.top << ".." << inside.bottom;
    }

    // The reference is the same text on one wide static line, 376 pixels across, with nothing near
    // it. A note that was cut off inside the box would leave fewer changed pixels than this line
    // does.
    plat::cWidgetForm alone, empty;
    for (plat::cWidgetForm* form : {&alone, &empty}) {
      form->SetSize(390, 290);
      plat::sWidget text;
      text.kind = plat::eWidgetKind::Static;
      text.text = form == &alone ? note : "";
      text.rect = RECT{4, 4, 380, 20};
      form->Add(text);
    }
    EXPECT_EQ(ChangedPixels(paint(alone), paint(empty)).size(), noteInk.size());
  }
}

// Both dialogs put the pointer over the control the player will use first,
// measured from where they are placed on the screen.
class DialogPointerTest : public cDialogFixture {};

// Only constructing each dialog is enough: the test expects exactly one pointer move, made before
// any DoModal, at the given screen point.
TEST_F(DialogPointerTest, TheStartUpDialogsMoveThePointerOntoTheirControls) {
  struct sCase {
    const char* name;
    RECT ownerRect;
    bool nameEntry;
    bool windowed;
    POINT pointer;
  };
  const sCase cases[] = {
      {"start-up dialog", {100, 100, 740, 580}, false, true, {414, 402}},
      {"start-up dialog truncates toward zero left of the screen", {-400, -400, 240, 80}, false, true, {-85, -97}},
      {"name entry in a window", {100, 100, 740, 580}, true, true, {420, 385}},
      {"name entry on the full screen", {100, 100, 740, 580}, true, false, {320, 285}},
  };
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::cFakeWindowHost host;
    host.m_Rect = c.ownerRect;
    // The fake host supplies the owner's rect and records each pointer move the dialog asks for.
    plat::AttachWindowHost(m_Owner.GetHandle(), &host);
    cBootData data;
    std::string name;
    if (c.nameEntry) {
      // The dialog lives only for this branch; its construction must already have moved the
      // pointer.
      cNameEntryDlg dialog(&m_Owner, 0, nullptr, eNameEntryTarget::OptionName, &name, c.windowed, false);
    } else {
      cBootDialog dialog(&m_Owner, 0, nullptr, data, "Sample Quest", false);
    }
    // Detached before host goes out of scope at the end of the iteration, so no later dialog
    // reaches it.
    plat::AttachWindowHost(m_Owner.GetHandle(), nullptr);
    ASSERT_EQ(1u, host.m_PointerMoves.size());
    EXPECT_EQ(c.pointer.x, host.m_PointerMoves[0].x);
    EXPECT_EQ(c.pointer.y, host.m_PointerMoves[0].y);
  }
}

class NameEntryTest : public cDialogFixture {
 protected:
  int Run(eNameEntryTarget target, std::string& name) {
    cNameEntryDlg dialog(&m_Owner, 0, nullptr, target, &name, true, false);
    return dialog.DoModal(0);
  }
};

// Each string becomes one Typed input, so a string of several characters arrives as a single
// commit, which the limit takes or refuses whole.
std::vector<sDialogInput> TypeEach(const std::vector<std::u8string>& characters) {
  std::vector<sDialogInput> inputs;
  for (const std::u8string& c : characters) inputs.push_back(sDialogInput::Typed(Utf8(c)));
  return inputs;
}

TEST_F(NameEntryTest, AtMostThreeCharactersHalfOrFullWidth) {
  struct sCase {
    const char* name;
    std::vector<std::u8string> typed;  // one commit each
    std::string stored;              // CP932
  };
  const sCase cases[] = {
      {"three letters", {u8"A", u8"B", u8"C"}, "ABC"},
      {"a fourth letter is refused", {u8"A", u8"B", u8"C", u8"D"}, "ABC"},
      {"full-width characters count once", {u8"あ", u8"い", u8"う"}, "あいう"},
      {"a fourth full-width character is refused", {u8"あ", u8"い", u8"う", u8"え"}, "あいう"},
      {"mixed widths", {u8"a", u8"漢", u8"b", u8"c"}, "a漢b"},
      {"half-width katakana are single bytes", {u8"ｱ", u8"ｲ", u8"ｳ", u8"ｴ"}, "ｱｲｳ"},
      {"a commit of four at once is refused whole", {u8"ABCD"}, ""},
      {"a commit that fits is taken", {u8"AB", u8"C"}, "ABC"},
  };
  // The three-character rule is checked the same way for both targets.
  for (const eNameEntryTarget target : {eNameEntryTarget::OptionName, eNameEntryTarget::EntryName}) {
    for (const sCase& c : cases) {
      SCOPED_TRACE(c.name);
      std::string name = "XYZ";  // selected whole when the dialog opens: the first character replaces it
      std::vector<sDialogInput> session = TypeEach(c.typed);
      // For a case that expects nothing stored, Backspace first clears the selected "XYZ";
      // otherwise the refused commit would leave "XYZ" in place.
      if (c.stored.empty()) session.insert(session.begin(), sDialogInput::KeyPress(plat::VK_BACK));
      session.push_back(sDialogInput::Answer(Answer::Ok));
      Script(session);
      EXPECT_EQ(1, Run(target, name));
      EXPECT_EQ(c.stored, name);
    }
  }
}

TEST_F(NameEntryTest, EditingKeysAndTheInputMethod) {
  struct sCase {
    const char* name;
    std::vector<sDialogInput> session;
    std::string stored;
  };
  const sCase cases[] = {
      {"Backspace removes a double-byte character whole",
       {sDialogInput::Typed(Utf8(u8"あい")), sDialogInput::KeyPress(plat::VK_BACK), sDialogInput::Typed(Utf8(u8"x")),
        sDialogInput::Answer(Answer::Ok)},
       "あx"},
      {"Home, then a character in front",
       {sDialogInput::Typed(Utf8(u8"ab")), sDialogInput::KeyPress(plat::VK_HOME), sDialogInput::Typed(Utf8(u8"z")),
        sDialogInput::Answer(Answer::Ok)},
       "zab"},
      {"Enter while composing commits nothing and does not press OK",
       {sDialogInput::Composing(Utf8(u8"か")), sDialogInput::KeyPress(plat::VK_RETURN), sDialogInput::Typed(Utf8(u8"漢")),
        sDialogInput::KeyPress(plat::VK_RETURN)},
       "漢"},
  };
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string name;
    Script(c.session);
    // Every session here ends with OK, or with Enter once nothing is being composed, so the result
    // is always 1.
    EXPECT_EQ(1, Run(eNameEntryTarget::OptionName, name));
    EXPECT_EQ(c.stored, name);
  }
}

TEST_F(NameEntryTest, ClosingLeavesTheNameAndOkKeepsIt) {
  std::string name = "ABC";
  // Z is typed but the session closes the box, so the name passed in stays as it was.
  Script({sDialogInput::Typed(Utf8(u8"Z")), sDialogInput::Answer(Answer::Cancel)});
  EXPECT_EQ(0, Run(eNameEntryTarget::EntryName, name));
  EXPECT_EQ("ABC", name);
  Script({sDialogInput::Answer(Answer::Ok)});
  EXPECT_EQ(1, Run(eNameEntryTarget::EntryName, name));
  EXPECT_EQ("ABC", name);
  // A Text answer supplies the whole text at once; the name is stored in CP932, as the expected
  // string is.
  Script({sDialogInput::Answer(Answer::Text, Utf8(u8"ｷｯﾄ"))});
  EXPECT_EQ(1, Run(eNameEntryTarget::EntryName, name));
  EXPECT_EQ("ｷｯﾄ", name);
}

// The player's close while the box shows (the main window's close, or the
// quit) ends it as the box's own close does, storing nothing, and tells its
// opener so: the opener must not take the name as entered. The box's own
// answers are not the player's close.
TEST_F(NameEntryTest, ThePlayersCloseEndsTheBoxStoringNothingAndSaysSo) {
  struct sCase {
    const char* name;
    std::function<void(HWND owner)> before;
    std::vector<sDialogInput> session;
    int result;
    bool playersClose;
    UINT handedOn;  // what is left for the loops around the box; 0 nothing
  };
  const sCase cases[] = {
      {"the main window's close", [](HWND owner) { plat::PostMessage(owner, WM_CLOSE, 0, 0); }, {}, 0, true,
       WM_CLOSE},
      {"the quit", [](HWND) { plat::PostQuitMessage(0); }, {}, 0, true, WM_QUIT},
      {"the box's own close", [](HWND) {}, {sDialogInput::Answer(Answer::Cancel)}, 0, false, 0},
      {"OK", [](HWND) {}, {sDialogInput::Answer(Answer::Ok)}, 1, false, 0},
  };
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string name = "aaa";
    cNameEntryDlg dialog(&m_Owner, 0, nullptr, eNameEntryTarget::EntryName, &name, true, false);
    Script(c.session);
    // The close or quit is posted to the owner's queue before DoModal starts, so the modal loop
    // finds it waiting.
    c.before(m_Owner.GetHandle());
    // A case with no session of its own gets typed text that is never confirmed, so the test also
    // shows the typed Z is dropped.
    if (c.session.empty()) Script({sDialogInput::Typed(Utf8(u8"Z"))});  // typed, never confirmed
    EXPECT_EQ(c.result, dialog.DoModal(0));
    EXPECT_EQ("aaa", name);
    EXPECT_EQ(c.playersClose, dialog.EndedByThePlayersClose());
    MSG msg;
    // After the box ends, the player's close or the quit must still be in the queue for the loops
    // around the box; the box's own answers must leave the queue empty.
    const bool left = plat::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE);
    EXPECT_EQ(c.handedOn != 0, left);
    if (left) {
      EXPECT_EQ(c.handedOn, msg.message);
    }
  }
}

// A name saved longer than the box allows opens cut to three characters,
// and OK stores it so.
TEST_F(NameEntryTest, ASavedNameLongerThanThreeCharactersIsCut) {
  const struct {
    std::u8string saved;
    std::u8string stored;
  } cases[] = {{u8"ABCDEF", u8"ABC"}, {u8"あいうえ", u8"あいう"}, {u8"aいbう", u8"aいb"}};
  for (const eNameEntryTarget target : {eNameEntryTarget::OptionName, eNameEntryTarget::EntryName}) {
    for (const auto& c : cases) {
      // The name is handed to the dialog in CP932, as the dialog stores it.
      std::string name = plat::Utf8ToCp932(Utf8(c.saved));
      SCOPED_TRACE(name);
      Script({sDialogInput::Answer(Answer::Ok)});
      EXPECT_EQ(1, Run(target, name));
      EXPECT_EQ(plat::Utf8ToCp932(Utf8(c.stored)), name);
    }
  }
}

TEST_F(NameEntryTest, WithoutAStringToEditOkStoresNothing) {
  // With no string and the None target, OK still ends the box with 1; there is nothing for it to
  // write.
  cNameEntryDlg dialog(&m_Owner, 0, nullptr, eNameEntryTarget::None, nullptr, true, false);
  Script({sDialogInput::Typed(Utf8(u8"A")), sDialogInput::Answer(Answer::Ok)});
  EXPECT_EQ(1, dialog.DoModal(0));
}

}  // namespace
