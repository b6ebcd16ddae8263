/*
 * Holds a form's widgets in one sequence and drives them from keys, typed text and mouse clicks,
 * reporting changes through a sink callback as id and notification-code pairs. Focus is an index
 * into that sequence. KeyDown handles Tab, Escape and Return first, then passes the key to a
 * handler for the focused widget's kind. Click finds the widget through HitTest and acts on it.
 * Edit text is kept as CP932 bytes, so caret offsets move by whole characters through
 * NextCharOffset and PreviousCharOffset, and typed UTF-8 is converted on entry. A radio group is a
 * run of adjacent radio buttons, and a new group begins at a widget marked groupStart.
 */
#include "platform/WidgetForm.h"

#include <algorithm>

#include "platform/TextCodec.h"
#include "platform/VirtualKeys.h"

namespace plat {

namespace {

// The right and bottom edges are outside the rectangle, so two rectangles that share an edge never
// both claim a point.
bool Inside(const RECT& rect, int x, int y) { return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom; }

bool IsButtonLike(eWidgetKind kind) {
  return kind == eWidgetKind::PushButton || kind == eWidgetKind::RadioButton || kind == eWidgetKind::CheckBox;
}

// -1 for the arrows that go back (up, left), 1 for those that go on (down,
// right), 0 for any other key.
int ArrowStep(int virtualKey) {
  if (virtualKey == VK_UP || virtualKey == VK_LEFT) return -1;
  if (virtualKey == VK_DOWN || virtualKey == VK_RIGHT) return 1;
  return 0;
}

// Only enabled buttons, edits and lists can take focus. Tab and HitTest skip every other kind.
bool IsFocusable(const sWidget& widget) {
  return widget.enabled && (IsButtonLike(widget.kind) || widget.kind == eWidgetKind::Edit ||
                            widget.kind == eWidgetKind::List);
}

}  // namespace

int PreviousCharOffset(std::string_view text, int offset) {
  // Walk from the start: a trail byte can look like a lead byte, so the
  // boundary before `offset` is only known by reading forwards.
  int position = 0;
  // For "aあb" (a, then a two-byte あ, then b), offset 3 walks 0→1→3 and returns 1. An offset inside
  // the pair, such as 2, also returns 1, and offset 0 returns 0.
  int previous = 0;
  while (position < offset && position < static_cast<int>(text.size())) {
    previous = position;
    position = NextCharOffset(text, position);
  }
  return previous;
}

int NextCharOffset(std::string_view text, int offset) {
  const int size = static_cast<int>(text.size());
  if (offset >= size) return size;
  // A lead byte that is the last byte counts as one character, so a step never goes past the end.
  const bool pair = IsCp932LeadByte(static_cast<unsigned char>(text[offset])) && offset + 1 < size;
  return offset + (pair ? 2 : 1);
}

sWidget& cWidgetForm::Add(const sWidget& widget) {
  m_Widgets.push_back(widget);
  return m_Widgets.back();
}

void cWidgetForm::Clear() {
  m_Widgets.clear();
  m_Focus = -1;
}

// The first widget with a matching id is returned, so a later widget with a duplicate id cannot be
// reached by id.
sWidget* cWidgetForm::Find(int id) {
  for (sWidget& widget : m_Widgets) {
    if (widget.id == id) return &widget;
  }
  return nullptr;
}

// Reuses the non-const lookup, and the result is handed back as const.
const sWidget* cWidgetForm::Find(int id) const { return const_cast<cWidgetForm*>(this)->Find(id); }

void cWidgetForm::SetText(int id, std::string_view textCp932) {
  sWidget* widget = Find(id);
  if (widget == nullptr) return;
  widget->text.assign(textCp932);
  // Leaves the caret after the new text with nothing selected.
  widget->selStart = widget->selEnd = static_cast<int>(widget->text.size());
}

std::string cWidgetForm::GetText(int id) const {
  const sWidget* widget = Find(id);
  return widget != nullptr ? widget->text : std::string();
}

void cWidgetForm::SetCheck(int id, int checked) {
  if (sWidget* widget = Find(id)) widget->checked = checked;
}

int cWidgetForm::GetCheck(int id) const {
  const sWidget* widget = Find(id);
  return widget != nullptr ? widget->checked : 0;
}

void cWidgetForm::SetSelection(int id, int start, int end) {
  sWidget* widget = Find(id);
  if (widget == nullptr) return;
  const int size = static_cast<int>(widget->text.size());
  // An end that is negative or past the text means the end of the text, so (0, -1) selects
  // everything. The start is only clamped and may lie after the end.
  if (end < 0 || end > size) end = size;
  start = std::clamp(start, 0, size);
  widget->selStart = start;
  widget->selEnd = end;
}

void cWidgetForm::GetSelection(int id, int* start, int* end) const {
  const sWidget* widget = Find(id);
  const int a = widget != nullptr ? widget->selStart : 0;
  const int b = widget != nullptr ? widget->selEnd : 0;
  // A selection can be stored backwards, because selEnd is the end the caret moves. Callers always
  // get start <= end.
  if (start != nullptr) *start = std::min(a, b);
  if (end != nullptr) *end = std::max(a, b);
}

void cWidgetForm::Enable(int id, bool enable) {
  if (sWidget* widget = Find(id)) widget->enabled = enable;
}

void cWidgetForm::SetItems(int id, std::vector<std::string> items) {
  sWidget* widget = Find(id);
  if (widget == nullptr) return;
  widget->items = std::move(items);
  // New items select the first row (-1 when the list is empty) and scroll back to the top.
  widget->listSelection = widget->items.empty() ? -1 : 0;
  widget->listTop = 0;
}

int cWidgetForm::GetListSelection(int id) const {
  const sWidget* widget = Find(id);
  return widget != nullptr ? widget->listSelection : -1;
}

void cWidgetForm::SetListSelection(int id, int index) {
  sWidget* widget = Find(id);
  if (widget == nullptr || widget->items.empty()) return;
  // An out-of-range index picks the nearest row. An empty list keeps its selection unchanged.
  widget->listSelection = std::clamp(index, 0, static_cast<int>(widget->items.size()) - 1);
  KeepSelectionVisible(*widget);
}

void cWidgetForm::SetFocus(int id) {
  const int previous = m_Focus;
  m_Focus = -1;
  // The last widget whose id matches takes focus, and an unknown id leaves nothing focused.
  for (std::size_t i = 0; i < m_Widgets.size(); ++i) {
    if (m_Widgets[i].id == id) m_Focus = static_cast<int>(i);
  }
  // Leaving an edit drops its unfinished composition and sends EN_KILLFOCUS after m_Focus already
  // names the new widget. Focusing the same widget again sends nothing.
  if (previous >= 0 && previous != m_Focus && m_Widgets[previous].kind == eWidgetKind::Edit) {
    m_Widgets[previous].composition.clear();
    Notify(m_Widgets[previous].id, EN_KILLFOCUS);
  }
}

int cWidgetForm::FocusedId() const { return m_Focus >= 0 ? m_Widgets[m_Focus].id : 0; }

sWidget* cWidgetForm::Focused() { return m_Focus >= 0 ? &m_Widgets[m_Focus] : nullptr; }

void cWidgetForm::Notify(int id, int code) {
  // Without a sink, notifications are dropped.
  if (m_Sink) m_Sink(id, code);
}

bool cWidgetForm::IsTabStop(std::size_t index) const {
  const sWidget& widget = m_Widgets[index];
  if (!widget.tabStop || !IsFocusable(widget)) return false;
  if (widget.kind != eWidgetKind::RadioButton) return true;
  // One stop per radio group: its checked button, or its first when none is.
  std::size_t first = index;
  while (first > 0 && !m_Widgets[first].groupStart && m_Widgets[first - 1].kind == eWidgetKind::RadioButton) --first;
  // The scan ends at the first widget that is not a radio button or at the next groupStart. With A
  // (groupStart), B and C where B is checked, only B is a stop; with none checked, only A is.
  bool anyChecked = false;
  for (std::size_t i = first; i < m_Widgets.size() && m_Widgets[i].kind == eWidgetKind::RadioButton; ++i) {
    if (i != first && m_Widgets[i].groupStart) break;
    if (m_Widgets[i].checked != 0) anyChecked = true;
  }
  return anyChecked ? widget.checked != 0 : index == first;
}

void cWidgetForm::MoveFocus(int step) {
  const int count = static_cast<int>(m_Widgets.size());
  if (count == 0) return;
  int index = m_Focus;
  for (int tries = 0; tries < count; ++tries) {
    // With nothing focused, a forward step starts at index 0 and a backward step at the last
    // index, for example (0 - 1 + 4) % 4 = 3. After count tries the current widget is tried last,
    // so a form with no tab stop keeps its focus.
    index = ((index < 0 ? (step > 0 ? -1 : 0) : index) + step + count) % count;
    if (IsTabStop(static_cast<std::size_t>(index))) {
      SetFocus(m_Widgets[index].id);
      // Entering an edit with Tab selects all of its text.
      if (m_Widgets[index].kind == eWidgetKind::Edit) SetSelection(m_Widgets[index].id, 0, -1);
      return;
    }
  }
}

void cWidgetForm::CheckRadio(std::size_t index) {
  std::size_t first = index;
  while (first > 0 && !m_Widgets[first].groupStart && m_Widgets[first - 1].kind == eWidgetKind::RadioButton) --first;
  // Uses the same group bounds as IsTabStop. It checks the given button and unchecks only the
  // others in its group.
  for (std::size_t i = first; i < m_Widgets.size() && m_Widgets[i].kind == eWidgetKind::RadioButton; ++i) {
    if (i != first && m_Widgets[i].groupStart) break;
    m_Widgets[i].checked = i == index ? 1 : 0;
  }
}

bool cWidgetForm::MoveInRadioGroup(std::size_t index, int step) {
  // Moves only to the next radio button and never wraps. Stepping forward onto a groupStart or
  // back off one would leave the group, so the key goes unhandled.
  const int next = static_cast<int>(index) + step;
  if (next < 0 || next >= static_cast<int>(m_Widgets.size())) return false;
  const sWidget& target = m_Widgets[next];
  if (target.kind != eWidgetKind::RadioButton) return false;
  if (step > 0 && target.groupStart) return false;
  if (step < 0 && m_Widgets[index].groupStart) return false;
  SetFocus(target.id);
  CheckRadio(static_cast<std::size_t>(next));
  Notify(target.id, BN_CLICKED);
  return true;
}

bool cWidgetForm::MoveAmongPushButtons(int step) {
  const int count = static_cast<int>(m_Widgets.size());
  for (int distance = 1; distance < count; ++distance) {
    // The double modulo keeps backward steps in range. With focus 0, step -1 and five widgets, (-1
    // % 5 + 5) % 5 = 4. Disabled buttons are skipped, but tabStop is not consulted.
    const int index = ((m_Focus + step * distance) % count + count) % count;
    const sWidget& widget = m_Widgets[static_cast<std::size_t>(index)];
    if (widget.kind == eWidgetKind::PushButton && widget.enabled) {
      SetFocus(widget.id);
      return true;
    }
  }
  return false;
}

bool cWidgetForm::SpacePushes(sWidget& widget, int virtualKey) {
  if (virtualKey != VK_SPACE) return false;
  PushButton(widget);
  return true;
}

void cWidgetForm::PushButton(sWidget& widget) {
  if (!widget.enabled) return;
  const int id = widget.id;
  // A check box flips between 0 and 1, and any nonzero value counts as checked.
  if (widget.kind == eWidgetKind::CheckBox) widget.checked = widget.checked != 0 ? 0 : 1;
  // The index comes from the widget's address, so `widget` must be an element of m_Widgets.
  if (widget.kind == eWidgetKind::RadioButton) CheckRadio(static_cast<std::size_t>(&widget - m_Widgets.data()));
  Notify(id, BN_CLICKED);
}

void cWidgetForm::PressDefault() {
  for (sWidget& widget : m_Widgets) {
    // The first enabled default push button is pushed. When there is none, Return does nothing.
    if (widget.kind == eWidgetKind::PushButton && widget.isDefault && widget.enabled) {
      PushButton(widget);
      return;
    }
  }
}

void cWidgetForm::ReplaceSelection(sWidget& edit, std::string_view cp932) {
  int start = std::min(edit.selStart, edit.selEnd);
  int end = std::max(edit.selStart, edit.selEnd);
  // Clamping keeps stored offsets inside the text, and the end never falls below the start. The
  // caret then lands after the inserted bytes, and an empty replacement deletes the selection.
  start = std::clamp(start, 0, static_cast<int>(edit.text.size()));
  end = std::clamp(end, start, static_cast<int>(edit.text.size()));
  edit.text.replace(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start), cp932);
  edit.selStart = edit.selEnd = start + static_cast<int>(cp932.size());
  Notify(edit.id, EN_UPDATE);
}

bool cWidgetForm::EditKey(sWidget& edit, int virtualKey, bool shift) {
  const std::string_view text = edit.text;
  const int size = static_cast<int>(text.size());
  // selEnd is the caret. With shift held, selStart stays as the anchor, so the selection grows.
  auto moveCaret = [&](int to) {
    edit.selEnd = to;
    if (!shift) edit.selStart = to;
  };
  switch (virtualKey) {
    case VK_LEFT:
      // Without shift, an existing selection collapses to its left edge rather than the caret
      // moving further.
      if (!shift && edit.selStart != edit.selEnd) moveCaret(std::min(edit.selStart, edit.selEnd));
      else moveCaret(PreviousCharOffset(text, edit.selEnd));
      return true;
    case VK_RIGHT:
      if (!shift && edit.selStart != edit.selEnd) moveCaret(std::max(edit.selStart, edit.selEnd));
      else moveCaret(NextCharOffset(text, edit.selEnd));
      return true;
    case VK_HOME:
      moveCaret(0);
      return true;
    case VK_END:
      moveCaret(size);
      return true;
    case VK_BACK:
      // With no selection, the character before the caret is selected and then deleted. At offset
      // 0 nothing changes, but the key still counts as handled.
      if (edit.selStart == edit.selEnd) {
        if (edit.selEnd == 0) return true;
        edit.selStart = PreviousCharOffset(text, edit.selEnd);
      }
      ReplaceSelection(edit, {});
      return true;
    case VK_DELETE:
      if (edit.selStart == edit.selEnd) {
        if (edit.selEnd >= size) return true;
        edit.selEnd = NextCharOffset(text, edit.selEnd);
      }
      ReplaceSelection(edit, {});
      return true;
    default:
      return false;
  }
}

bool cWidgetForm::ListKey(sWidget& list, int virtualKey) {
  const int count = static_cast<int>(list.items.size());
  if (count == 0) return false;
  int next = list.listSelection;
  switch (virtualKey) {
    case VK_UP: next -= 1; break;
    case VK_DOWN: next += 1; break;
    // Page keys move ten rows and the result is clamped. Row 3 of 8 with Page Down gives row 7.
    case VK_PRIOR: next -= 10; break;
    case VK_NEXT: next += 10; break;
    case VK_HOME: next = 0; break;
    case VK_END: next = count - 1; break;
    default: return false;
  }
  next = std::clamp(next, 0, count - 1);
  // Only a real change notifies. A key at either edge is still reported as handled.
  if (next != list.listSelection) {
    list.listSelection = next;
    KeepSelectionVisible(list);
    Notify(list.id, LBN_SELCHANGE);
  }
  return true;
}

void cWidgetForm::KeepSelectionVisible(sWidget& list) {
  // Shows at least one row. With five visible rows, a top of 0 and a selection of 7, the top
  // becomes 3; a selection above the top becomes the top.
  const int rows = std::max(1, (list.rect.bottom - list.rect.top) / kListRowHeight);
  if (list.listSelection < list.listTop) list.listTop = list.listSelection;
  if (list.listSelection >= list.listTop + rows) list.listTop = list.listSelection - rows + 1;
  list.listTop = std::max(0, list.listTop);
}

bool cWidgetForm::KeyDown(int virtualKey, bool shift) {
  // Held state is recorded for keys 0 to 255 before anything else, even during composition.
  if (virtualKey >= 0 && virtualKey < 256) m_Held[virtualKey] = true;
  sWidget* focused = Focused();
  // While the input method composes, every key is swallowed, Tab and Escape included.
  if (focused != nullptr && focused->kind == eWidgetKind::Edit && !focused->composition.empty()) {
    return true;  // the input method has the keys while it composes
  }
  switch (virtualKey) {
    case VK_TAB:
      MoveFocus(shift ? -1 : 1);
      return true;
    case VK_ESCAPE:
      // Escape always reports a click on kCancelCommandId, whether or not a widget has that id.
      Notify(kCancelCommandId, BN_CLICKED);
      return true;
    case VK_RETURN:
      // Return on a list reports a double click, on a push button pushes it, and anywhere else
      // presses the default button.
      if (focused != nullptr && focused->kind == eWidgetKind::List) {
        Notify(focused->id, LBN_DBLCLK);
        return true;
      }
      if (focused != nullptr && focused->kind == eWidgetKind::PushButton) {
        PushButton(*focused);
      } else {
        PressDefault();
      }
      return true;
    default:
      break;
  }
  if (focused == nullptr) return false;
  switch (focused->kind) {
    case eWidgetKind::Edit:
      return EditKey(*focused, virtualKey, shift);
    case eWidgetKind::List:
      return ListKey(*focused, virtualKey);
    case eWidgetKind::RadioButton:
      // In a radio group, arrows move and check within the group, and Space pushes.
      if (const int step = ArrowStep(virtualKey); step != 0) {
        return MoveInRadioGroup(static_cast<std::size_t>(m_Focus), step);
      }
      return SpacePushes(*focused, virtualKey);
    case eWidgetKind::PushButton:
      if (const int step = ArrowStep(virtualKey); step != 0) return MoveAmongPushButtons(step);
      return SpacePushes(*focused, virtualKey);
    case eWidgetKind::CheckBox:
      return SpacePushes(*focused, virtualKey);
    default:
      return false;
  }
}

void cWidgetForm::KeyUp(int virtualKey) {
  if (virtualKey >= 0 && virtualKey < 256) m_Held[virtualKey] = false;
}

bool cWidgetForm::IsKeyHeld(int virtualKey) const { return virtualKey >= 0 && virtualKey < 256 && m_Held[virtualKey]; }

void cWidgetForm::TextInput(std::string_view utf8) {
  sWidget* focused = Focused();
  // Disabled edits ignore typed text, and committed text ends any composition.
  if (focused == nullptr || focused->kind != eWidgetKind::Edit || !focused->enabled) return;
  focused->composition.clear();
  std::string cp932 = Utf8ToCp932(utf8);
  // Control characters never enter a one-line edit.
  std::erase_if(cp932, [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
  if (!cp932.empty()) ReplaceSelection(*focused, cp932);
}

void cWidgetForm::SetComposition(std::string_view utf8) {
  sWidget* focused = Focused();
  if (focused == nullptr || focused->kind != eWidgetKind::Edit) return;
  focused->composition = Utf8ToCp932(utf8);
}

bool cWidgetForm::IsComposing() const {
  return m_Focus >= 0 && m_Widgets[m_Focus].kind == eWidgetKind::Edit && !m_Widgets[m_Focus].composition.empty();
}

const sWidget* cWidgetForm::HitTest(int x, int y) const {
  for (const sWidget& widget : m_Widgets) {
    // Where widgets overlap, the first focusable one in order wins. Disabled widgets let clicks
    // pass through.
    if (IsFocusable(widget) && Inside(widget.rect, x, y)) return &widget;
  }
  return nullptr;
}

void cWidgetForm::Click(int x, int y, bool doubleClick) {
  const sWidget* hit = HitTest(x, y);
  if (hit == nullptr) return;
  sWidget& widget = m_Widgets[static_cast<std::size_t>(hit - m_Widgets.data())];
  SetFocus(widget.id);
  switch (widget.kind) {
    case eWidgetKind::List: {
      // The row is found from the click height plus the scroll offset, and a click below the last
      // item is ignored. A double click notifies even when the row does not change.
      const int row = widget.listTop + (y - widget.rect.top) / kListRowHeight;
      if (row >= 0 && row < static_cast<int>(widget.items.size())) {
        if (row != widget.listSelection) {
          widget.listSelection = row;
          Notify(widget.id, LBN_SELCHANGE);
        }
        if (doubleClick) Notify(widget.id, LBN_DBLCLK);
      }
      break;
    }
    case eWidgetKind::Edit:
      break;
    // Buttons of every kind are pushed after taking focus.
    default:
      PushButton(widget);
      break;
  }
}

}  // namespace plat
