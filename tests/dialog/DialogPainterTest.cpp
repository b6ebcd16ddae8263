// The look of the check marks: a check box is a square with a square mark, a
// radio button is round with a round dot, as in ordinary dialogs.

#include "dialog/DialogPainter.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int kDialogX = 50;
constexpr int kDialogY = 50;
constexpr int kBox = 12;  // the mark's box, at the left of its item
constexpr std::uint32_t kMarkColour = 0xFF000000u;

class DialogPainterTest : public ::testing::Test {
 protected:
  // One item of each kind at `top`, as tall as the box, so the box's top is
  // the item's.
  void Add(plat::eWidgetKind kind, int id, int top, int checked) {
    plat::sWidget widget;
    widget.id = id;
    widget.kind = kind;
    widget.rect = RECT{10, top, 120, top + kBox};
    widget.checked = checked;
    m_Form.Add(widget);
  }

  void Paint() {
    m_Form.SetSize(200, 120);
    ASSERT_TRUE(m_Frame.Create(320, 240, plat::ePixelDepth::Argb32));
    PaintDialog(m_Frame, sPaintedDialog{&m_Form, kDialogX, kDialogY, false, false});
  }

  // The pixel (i, j) of the box of the item whose top is `top`.
  std::uint32_t BoxPixel(int top, int i, int j) const {
    return m_Frame.GetPixel(kDialogX + 10 + i, kDialogY + top + j);
  }
  std::uint32_t Face() const { return m_Frame.GetPixel(kDialogX + 190, kDialogY + 110); }

  // The width of the mark in each row of the box that holds some of it.
  std::vector<int> MarkRows(int top) const {
    std::vector<int> rows;
    for (int j = 0; j < kBox; ++j) {
      int width = 0;
      for (int i = 0; i < kBox; ++i) width += BoxPixel(top, i, j) == kMarkColour ? 1 : 0;
      if (width > 0) rows.push_back(width);
    }
    return rows;
  }

  plat::cWidgetForm m_Form;
  plat::cPixelSurface m_Frame;
};

TEST_F(DialogPainterTest, ARadioButtonIsRoundAndACheckBoxSquare) {
  constexpr int kRadioOn = 10, kRadioOff = 30, kCheck = 50;
  Add(plat::eWidgetKind::RadioButton, 1, kRadioOn, 1);
  Add(plat::eWidgetKind::RadioButton, 2, kRadioOff, 0);
  Add(plat::eWidgetKind::CheckBox, 3, kCheck, 1);
  Paint();
  const int last = kBox - 1;

  // The outline: a circle leaves the box's corners to the dialog's face and
  // reaches the middle of each side; a square fills its corners.
  for (const int top : {kRadioOn, kRadioOff}) {
    SCOPED_TRACE(top);
    for (const auto& [i, j] : {std::pair{0, 0}, {last, 0}, {0, last}, {last, last}}) {
      EXPECT_EQ(Face(), BoxPixel(top, i, j)) << i << "," << j;
    }
    for (const auto& [i, j] : {std::pair{kBox / 2, 0}, {0, kBox / 2}, {kBox / 2, last}, {last, kBox / 2}}) {
      EXPECT_NE(Face(), BoxPixel(top, i, j)) << i << "," << j;
    }
  }
  for (const auto& [i, j] : {std::pair{0, 0}, {last, 0}, {0, last}, {last, last}}) {
    EXPECT_NE(Face(), BoxPixel(kCheck, i, j)) << i << "," << j;
  }

  // The mark: a round dot is narrow at its top and bottom and widest across
  // its middle; a square one is as wide in every row. An unchecked button has none.
  const std::vector<int> dot = MarkRows(kRadioOn);
  ASSERT_GE(dot.size(), 4u);
  const int widest = *std::max_element(dot.begin(), dot.end());
  EXPECT_LE(2 * dot.front(), widest);
  EXPECT_LE(2 * dot.back(), widest);
  EXPECT_EQ(dot.size(), static_cast<std::size_t>(widest));  // as tall as it is wide
  EXPECT_TRUE(MarkRows(kRadioOff).empty());
  const std::vector<int> square = MarkRows(kCheck);
  ASSERT_FALSE(square.empty());
  EXPECT_EQ(std::vector<int>(square.size(), square.front()), square);
}

}  // namespace
