#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "data/Flow.h"
#include "flow/Arrange.h"
#include "flow/FlowCommands.h"
#include "flow/FlowRuntime.h"
#include "flow/StatusOperation.h"
#include "world/CharaBase.h"
#include "world/Chara.h"
#include "world/GameScene.h"
#include "world/Hero.h"
#include "world/Shot.h"

int RunItemCommand(cCharaBase& chara, cCommand& command) {
  const int type = command.m_nType;
  // The type byte comes from the data: one outside the table runs nothing.
  if (type < 0 || type >= kItemCmdTypeCount) return 0;
  return kItemCmdHandlers[type](chara, command);
}

namespace {

constexpr int ItemType(int flowType) { return flowType - kItemToFlowCmdOffset; }

// The status a word of a statement names: what follows its object prefix
// ("pl."), or the parenthesis or comma of a call that opens it (a call's
// arguments run as statements of their own).
std::string_view WordOperand(std::string_view word) {
  const std::size_t cut = word.find_last_of(".(,");
  return cut == std::string_view::npos ? word : word.substr(cut + 1);
}

// Whether a statement may store into a sight status: a "sight" word followed
// by an "=" word, whatever prefix the "=" carries (".=" and "my.=" assign as
// "=" does). Only blanks part words, so "my.sight=40" is one word that names
// nothing, and "C2 = pl.sight" only reads the sight. An assignment that fails
// as it runs is charged all the same.
bool CodeAssignsSight(std::string_view text) {
  bool afterSight = false;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find(' ', start), text.size());
    const std::string_view word = text.substr(start, end - start);
    start = end + 1;
    if (word.empty()) continue;
    if (afterSight && WordOperand(word) == "=") return true;
    afterSight = WordOperand(word) == "sight";
  }
  return false;
}

// A statement's groups are reduced level by level, each level scanning what
// is left of its group again: every "(" costs as many bytes more as it lies
// deep.
std::size_t GroupRescanBytes(std::string_view text) {
  std::size_t bytes = 0, depth = 0;
  for (const char c : text) {
    if (c == '(') bytes += ++depth;
    if (c == ')' && depth > 0) --depth;
  }
  return bytes;
}

int CodeCharge(const cCommand& command) {
  const std::size_t units = (command.m_strText.size() + GroupRescanBytes(command.m_strText)) / kCodeBytesPerCharge;
  // A text past the frame's units never runs nested; its charge need not grow.
  const int charge = static_cast<int>(std::clamp<std::size_t>(units, 1, kNestedItemWorkPerFrame + 1));
  return CodeAssignsSight(command.m_strText) ? std::max(charge, kSightCharge) : charge;
}

// One unit, and one more for every kObjectsPerCharge characters and shots on
// the stage, which a target search, a vanish or a warp may walk.
int WalkCharge() { return 1 + (g_CharaList.Count() + ShotCount()) / kObjectsPerCharge; }

// At most how many commands a flow holds once its loops are unrolled: each
// loop adds its block's further copies; a block holding another loop may
// grow to the unrolling's cap.
int64_t UnrolledSizeBound(const cSafeVector<cCommand>& commands) {
  const int64_t size = static_cast<int64_t>(commands.size());
  int64_t bound = size;
  for (int64_t at = 0; at < size; ++at) {
    const cCommand& loop = commands[static_cast<int>(at)];
    if (!IsLoopCommand(loop)) continue;
    const cLoopShape shape = LoopShape(loop, static_cast<int>(size - at - 1));
    const auto first = commands.begin() + static_cast<std::ptrdiff_t>(at + 1);
    if (std::any_of(first, first + shape.block, IsLoopCommand)) return kMaxExpandedCommands;
    bound += (shape.times - 1) * shape.block;
    if (bound >= kMaxExpandedCommands) return kMaxExpandedCommands;
  }
  return bound;
}

// Flows made for a character: the making, and a unit for every command they
// copy and unroll.
int FlowChangeCharge(const cCommand& command) {
  int64_t commands = 0;
  for (const cFlow& flow : command.m_Flows) commands += UnrolledSizeBound(flow.m_Commands);
  return static_cast<int>(std::min<int64_t>(kMakeCharge + commands, kNestedItemWorkPerFrame + 1));
}

}  // namespace

int ItemCommandCharge(const cCommand& command) {
  switch (command.m_nType) {
    case ItemType(FLOW_CMD_CODE):
      return CodeCharge(command);
    case ItemType(FLOW_CMD_STATUS):
      return StatusOperationSetsSight(command) ? kSightCharge : 1;
    case ItemType(FLOW_CMD_SET_TARGET):
    case ItemType(FLOW_CMD_ERASE):
    case ItemType(FLOW_CMD_WARP):
      return WalkCharge();
    case ITEM_CMD_CHANGE_FLOW:
      return FlowChangeCharge(command);
    case ItemType(FLOW_CMD_GAME_WAIT):
    case ItemType(FLOW_CMD_MESSAGE):
    case ItemType(FLOW_CMD_ANIME_SET):
    case ItemType(FLOW_CMD_ANIME):
    case ItemType(FLOW_CMD_EFFECT):
      return kMakeCharge;
    case ItemType(FLOW_CMD_PICTURE):
      return kPictureCharge;
    case ItemType(FLOW_CMD_SOUND):
      // Sound 0 returns before anything is sent to the main thread.
      return SoundCommandNumber(command) == 0 ? 1 : kWaitCharge;
    case ItemType(FLOW_CMD_BGM):
      return kWaitCharge;
    default:
      return 1;
  }
}

int CmdChangeFlow(cCharaBase& chara, cCommand& command, int deferred) {
  cHero* hero = StageHero();
  if (deferred == 0 && hero != nullptr && g_GameScene != nullptr && g_GameScene->m_pCurChara == hero) {
    // The hero's own flows are being walked: the change waits for the end of
    // its flow pass.
    hero->m_ChangeFlowQueue.push_back(command);
    return 0;
  }
  const int mode = command.m_Params.size() > 0 ? command.m_Params[0] : -1;
  const int flowId = command.m_Params.size() > 1 ? (command.m_Params[1] & 0xFF) : 0;
  switch (mode) {
    case 0:
      InstallFlows(chara, command.m_Flows, 1, -1);
      break;
    case 1:
      InstallFlows(chara, command.m_Flows, 1, RemoveFlowsById(chara, flowId));
      break;
    case 2:
      RemoveFlowsById(chara, flowId);
      break;
    default:
      break;
  }
  return 0;
}
