#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <string_view>

#include "data/Database.h"
#include "data/Flow.h"
#include "flow/Arrange.h"
#include "flow/CodeLanguage.h"
#include "flow/FlowCommands.h"
#include "flow/FlowRuntime.h"
#include "flow/StatusOperation.h"
#include "graphics/BitmapLoad.h"
#include "platform/PathResolver.h"
#include "sound/BgmManager.h"
#include "world/CharaBase.h"
#include "world/Chara.h"
#include "world/GameScene.h"
#include "world/Hero.h"
#include "world/Message.h"
#include "world/Shot.h"
#include "world/StageGraphics.h"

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

// The blank-parted words of a statement, in order.
template <typename tVisit>
void ForEachWord(std::string_view text, tVisit visit) {
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find(' ', start), text.size());
    const std::string_view word = text.substr(start, end - start);
    start = end + 1;
    if (!word.empty()) visit(word);
  }
}

// How many times a statement may store into a sight status: every "sight"
// word followed by an "=" word, whatever prefix the "=" carries (".=" and
// "my.=" assign as "=" does); "my.sight = 40 my.sight = 40" stores twice.
// Only blanks part words, so "my.sight=40" is one word that names nothing,
// and "C2 = pl.sight" only reads the sight. An assignment that fails as it
// runs is counted all the same.
int64_t SightStores(std::string_view text) {
  int64_t stores = 0;
  bool afterSight = false;
  ForEachWord(text, [&](std::string_view word) {
    if (afterSight && WordOperand(word) == "=") ++stores;
    afterSight = WordOperand(word) == "sight";
  });
  return stores;
}

// Whether a statement may read more tokens than the kept token lists hold:
// each token is a word, or a part of one cut at its object prefix.
bool OutgrowsKeptTokens(std::string_view text) {
  std::size_t words = 0;
  ForEachWord(text, [&](std::string_view) { ++words; });
  return words > kKeptCodeTokens;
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

int64_t CodeCharge(const cCommand& command) {
  const std::string_view text = command.m_strText;
  int64_t scanned = static_cast<int64_t>(text.size() + GroupRescanBytes(text));
  if (OutgrowsKeptTokens(text)) scanned *= kUnkeptTokensFactor;
  return std::max<int64_t>(scanned / kCodeBytesPerCharge, 1) + SightStores(text) * kSightCharge;
}

// Reads variables as a message would show them, without the report line a
// number outside its list writes when the message reads it: it counts
// those reads instead.
class cQuietMessageVars {
 public:
  int32_t operator()(char kind, int number) {
    const cSafeVector<int32_t>* list = kind == 'C'                ? &g_Progress.m_CommonVars
                                       : g_GameScene != nullptr ? &g_GameScene->m_StageVars
                                                                : nullptr;
    if (list == nullptr) return 0;
    if (number >= 0 && number < static_cast<int>(list->size())) return (*list)[number];
    ++m_nOutside;
    return 0;
  }
  int64_t Outside() const { return m_nOutside; }

 private:
  int64_t m_nOutside = 0;
};

// The scene's messages and their window surfaces, which a message command
// may walk: a replacement by ID searches the messages, a window is found in
// the surfaces to be taken away. Messages shown until the stage ends
// outlive the frame and pile up; one that refreshes expands its text anew
// in every drawn frame its interval comes round in, so a new message pays
// for the text of those too, and what the drawing refreshes stays what a
// frame's units can pay for however many pile up.
int64_t ShownMessagesCharge() {
  if (g_GameScene == nullptr) return static_cast<int64_t>(g_MsgSurfaces.size()) / kWalkedMessagesPerCharge;
  int64_t refreshedBytes = 0;
  for (const auto& message : g_GameScene->m_Messages) {
    if (message->RefreshesText()) refreshedBytes += static_cast<int64_t>(message->m_Source.size());
  }
  const int64_t walked = static_cast<int64_t>(g_GameScene->m_Messages.size() + g_MsgSurfaces.size());
  return walked / kWalkedMessagesPerCharge + refreshedBytes / kMessageBytesPerCharge;
}

// A message copies its text into the window it makes, expands its variables
// and draws it into a surface of its measured size; the price measures the
// same text the same way. Each variable read outside its list writes a
// report line, and one text may read thousands: they are priced before the
// message runs, for each time it expands its text (twice when it replaces
// the message of its ID: once to measure, once to show). Once written they
// are paid again, as every command's lines are: such data pays twice.
int64_t MessageCharge(const cCommand& command) {
  std::string text = command.m_strText;
  cQuietMessageVars vars;
  if (command.Param(11) != 0) ExpandMessageVars(text, std::ref(vars));
  int32_t width = 0, height = 0;
  MeasureText(text, width, height);
  const int64_t pixels = int64_t{std::max(width, 0)} * std::max(height, 0);
  const int64_t expansions = command.Param(12) != 0 ? 2 : 1;
  return kMakeCharge + static_cast<int64_t>(text.size()) / kMessageBytesPerCharge + pixels / kMessagePixelsPerCharge +
         ShownMessagesCharge() + expansions * vars.Outside() * kReportLineCharge;
}

// A stage clear by path copies its text into the stage's choice each run.
int64_t StageClearCharge(const cCommand& command) {
  return 1 + static_cast<int64_t>(command.m_strText.size()) / kCopiedBytesPerCharge;
}

// One unit, and one more for every kObjectsPerCharge characters and shots on
// the stage, which a target search, a vanish or a warp may walk.
int64_t WalkCharge() { return 1 + (g_CharaList.Count() + ShotCount()) / kObjectsPerCharge; }

// Loops nested deeper than this in a flow's blocks are taken at the
// unrolling's cap: the walk of a flow of as many loops as it has commands,
// each repeating the rest, must not run out of stack.
constexpr int kMaxWalkedLoopNesting = 64;

// At most how many commands commands [first, last) of a flow come to once
// their loops are unrolled (a loop gives way to its copies). A loop
// repeats the block that follows it, and a loop in that block repeats its
// own block in every copy. A block reaching past the block around it is
// shaped by the copies after it: such a list is taken at the unrolling's cap.
int64_t UnrolledSizeBound(const cSafeVector<cCommand>& commands, int first, int last, int nesting = 0) {
  int64_t size = 0;
  for (int at = first; at < last && size < kMaxExpandedCommands;) {
    const cCommand& command = commands[at++];
    if (!IsLoopCommand(command)) {
      ++size;
      continue;
    }
    const cLoopShape shape = LoopShape(command, static_cast<int>(commands.size()) - at);
    if (at + shape.block > last || nesting >= kMaxWalkedLoopNesting) return kMaxExpandedCommands;
    size += shape.times * UnrolledSizeBound(commands, at, at + shape.block, nesting + 1);
    at += shape.block;
  }
  return std::min<int64_t>(size, kMaxExpandedCommands);
}

// What relinking the hero's flow states walks: each flow it carries and
// each command of it.
int64_t HeroFlowLinks() {
  const cHero* hero = StageHero();
  if (hero == nullptr) return 0;
  int64_t links = 0;
  for (const cFlow& flow : hero->m_Data.m_Flows) links += 1 + static_cast<int64_t>(flow.m_Commands.size());
  return links;
}

// How many times a change of flows relinks the hero's flow states: once
// for every flow it removes by its ID, once for the flows it adds. Removing
// ID 0 drops every flow at once and relinks nothing.
int64_t RelinkPasses(const cCommand& command) {
  const int mode = command.m_Params.size() > 0 ? command.m_Params[0] : -1;
  if (mode != 0 && mode != 1 && mode != 2) return 0;
  int64_t passes = mode == 2 ? 0 : 1;
  const int flowId = command.m_Params.size() > 1 ? (command.m_Params[1] & 0xFF) : 0;
  const cHero* hero = StageHero();
  if (mode == 0 || flowId == 0 || hero == nullptr) return passes;
  for (const cFlow& flow : hero->m_Data.m_Flows) {
    if (flow.m_nFlowId == flowId) ++passes;
  }
  return passes;
}

// Flows made for a character: the making, the price of every command they
// copy and unroll, and the relinking of the flows the hero already carries,
// which grow with every change that adds some. The unrolling never takes a
// flow past its cap; a flow longer than that from the start keeps its
// length.
int64_t FlowChangeCharge(const cCommand& command) {
  int64_t commands = 0;
  for (const cFlow& flow : command.m_Flows) {
    const int size = static_cast<int>(flow.m_Commands.size());
    commands += std::max<int64_t>(UnrolledSizeBound(flow.m_Commands, 0, size), size);
  }
  const int64_t relinked = RelinkPasses(command) * HeroFlowLinks();
  return kMakeCharge + commands * kInstalledCommandCharge + relinked / kRelinkedLinksPerCharge;
}

// A MIDI file's events are converted into one track whose every event the
// synthesiser's player keeps: past kMidiCacheBytes they outgrow the caches
// and each byte costs several times as much.
int64_t MidiBytesCharge(std::uintmax_t bytes) {
  const std::uintmax_t cached = std::min<std::uintmax_t>(bytes, kMidiCacheBytes);
  return static_cast<int64_t>(cached / kMidiBytesPerCharge + (bytes - cached) / kLargeMidiBytesPerCharge);
}

// What a file's look-ups cost: a name missing under its own letter case is
// looked for in a listing of its folder, which is read anew unless one is
// kept, and each reading is priced as if none were kept, so that the price
// is the same in every run; a path not there as written, or through a
// link, is walked component by component, a link's target in full. The
// lists of a pickup hold the listings they read (RunItemCommands), so a
// command that looks its file up again when it runs, and every later one,
// finds them held, but for those there was no room to hold, which it reads
// again (a picture, not a tune, which the main thread opens); its checks it
// makes again.
struct sLookUps {
  plat::sFolderSearches read, held, unheld;
  sLookUps()
      : read(plat::FolderSearchesOfThisThread()),
        held(plat::HeldFolderSearchesOfThisThread()),
        unheld(plat::UnheldFolderSearchesOfThisThread()) {}
};
plat::sFolderSearches Since(const plat::sFolderSearches& now, const plat::sFolderSearches& before) {
  return {now.folders - before.folders, now.entries - before.entries, now.nameBytes - before.nameBytes,
          now.componentsChecked - before.componentsChecked, now.componentsWalked - before.componentsWalked,
          now.linksFollowed - before.linksFollowed,     now.componentsListed - before.componentsListed};
}
std::uint64_t ReadingCharge(std::uint64_t folders, std::uint64_t entries, std::uint64_t nameBytes) {
  return folders * kFolderSearchCharge + entries * kFolderEntriesCharge / kFolderEntriesPerCharge +
         nameBytes / kFolderNameBytesPerCharge;
}
// The checks of one look-up: the components checked, walked and listed,
// and the links met.
std::uint64_t ChecksCharge(const plat::sFolderSearches& searches) {
  return (searches.componentsChecked + searches.componentsWalked) * kCheckedComponentCharge +
         searches.linksFollowed * kFollowedLinkCharge + searches.componentsListed * kListedComponentCharge;
}
int64_t Capped(std::uint64_t units) {
  return static_cast<int64_t>(std::min<std::uint64_t>(units, std::numeric_limits<int>::max()));
}
// The folders read and the checks counted in `read`.
int64_t SearchesCharge(const plat::sFolderSearches& read) {
  return Capped(ReadingCharge(read.folders, read.entries, read.nameBytes) + ChecksCharge(read));
}
// The look-ups since `before`.
int64_t LookUpCharge(const sLookUps& before) { return SearchesCharge(Since(sLookUps().read, before.read)); }
// The same, made again when the command runs: its checks, and the folders
// there was no room to hold read again.
int64_t LookUpAgainCharge(const sLookUps& before) {
  const sLookUps now;
  const plat::sFolderSearches read = Since(now.read, before.read), unheld = Since(now.unheld, before.unheld);
  return LookUpCharge(before) + Capped(ReadingCharge(unheld.folders, unheld.entries, unheld.nameBytes) +
                                       ChecksCharge(read));
}
// The same, made once more by the main thread, which holds no listing: every
// folder this thread searched, read or held, it may read, and it checks the
// path again.
int64_t MainThreadLookUpCharge(const sLookUps& before) {
  const sLookUps now;
  const plat::sFolderSearches read = Since(now.read, before.read), held = Since(now.held, before.held);
  return Capped(ReadingCharge(read.folders + held.folders, read.entries + held.entries,
                              read.nameBytes + held.nameBytes) +
                ChecksCharge(read) + held.componentsListed * kListedComponentCharge) +
         LookUpCharge(before);
}

// A price past every frame's units: a command so priced never runs nested.
constexpr int64_t kUnaffordable = std::numeric_limits<int>::max();

// The look-ups a price makes, of a command whose price is at least `fixed`
// and its look-ups (LookUpCharge): a folder is read only as long as those
// fit in `unitsLeft`, and once they do not, the reading stops and the
// command is unaffordable. Its price would be past what is left had the
// folder been read whole: the stop changes nothing but the reading spared,
// and follows from the counts alone, as the price does.
class cPricedLookUps {
 public:
  cPricedLookUps(int64_t fixed, int64_t unitsLeft)
      : m_Allowance([fixed, unitsLeft](const plat::sFolderSearches& searched) {
          return fixed + SearchesCharge(searched) <= unitsLeft;
        }) {}
  const sLookUps& Before() const { return m_Before; }
  bool Unaffordable() const { return m_Allowance.Stopped(); }

 private:
  const sLookUps m_Before;
  const plat::cLookUpAllowance m_Allowance;
};

// The main thread's part of a music request and the reading of the tune's
// file. Tune 0 opens nothing, and a tune outside the music database is only
// reported. A MIDI file needs no decoder tables; a file its loader refuses
// for its size is never read, and costs what a missing one does.
int64_t MusicCharge(const cCommand& command, int64_t unitsLeft) {
  const int tune = command.Param(0);
  if (tune <= 0 || static_cast<std::size_t>(tune) >= g_Database.m_Bgms.size()) return kMusicCharge;
  const cPricedLookUps lookUps(std::min<int64_t>(kMidiCharge, kMusicCharge), unitsLeft);
  const sTuneFile file = TuneFileOf(g_Database.m_Bgms[tune].m_strFile);
  if (lookUps.Unaffordable()) return kUnaffordable;
  const int64_t opening = (file.midi ? kMidiCharge : kMusicCharge) + MainThreadLookUpCharge(lookUps.Before());
  if (file.refused) return opening;
  if (!file.midi) return opening + static_cast<int64_t>(file.bytes / kOggBytesPerCharge);
  return opening + MidiBytesCharge(file.bytes);
}

// A file is read into memory used again, up to kLargePictureFileBytes; a
// larger one is read into memory given anew.
int64_t PictureFileCharge(std::uint64_t bytes) {
  const std::uint64_t small = std::min<std::uint64_t>(bytes, kLargePictureFileBytes);
  return static_cast<int64_t>(small / kPictureFileBytesPerCharge + (bytes - small) / kLargePictureFileBytesPerCharge);
}

// What a load keeps (its file's bytes and kPictureBytesPerPixel for each
// pixel) is memory the process is given anew, page by page, for a file no
// load read before: every byte of it costs that, whatever the caches kept.
int64_t FreshMemoryCharge(std::uint64_t fileBytes, int64_t pixels) {
  const std::uint64_t kept =
      fileBytes + static_cast<std::uint64_t>(std::max<int64_t>(pixels, 0)) * kPictureBytesPerPixel;
  return static_cast<int64_t>(kept / kFreshBytesPerCharge);
}

// The scene's shown pictures, which a picture command may walk: a
// replacement searches them for its ID and, like a picture shown with a
// wait, walks the surfaces and their definitions to take one away; picture 0
// takes every one away. They outlive the frame and pile up until the stage
// ends.
int64_t ShownPicturesCharge() {
  const int64_t shown = g_GameScene != nullptr ? static_cast<int64_t>(g_GameScene->m_Pictures.size()) : 0;
  return shown / kWalkedPicturesPerCharge;
}

// A picture is loaded anew at every showing: its file read, decoded and
// copied into a new surface, as if nothing were kept from earlier loads,
// which never lowers the price. A missing file costs the look for it; a
// showing that loads nothing after all (pictures held by a message, or its
// ID's picture shown already) is priced as one that does.
int64_t PictureCharge(const cCommand& command, int64_t unitsLeft) {
  const std::string* file = PictureCommandFile(command);
  const int64_t fixed = kPictureBaseCharge + ShownPicturesCharge();
  if (file == nullptr) return fixed;
  const cPricedLookUps lookUps(fixed, unitsLeft);
  const sBitmapFileLoad load = ColdBitmapLoad(*file);
  if (lookUps.Unaffordable()) return kUnaffordable;
  const int64_t lookUp = fixed + LookUpAgainCharge(lookUps.Before());
  // A file that gives nothing is searched for in its folder, and the load
  // shows its error box, which describes the display.
  if (load.fileBytes == 0) return lookUp + kMissingPictureCharge;
  return lookUp + PictureFileCharge(load.fileBytes) + load.picture.pixels / kPicturePixelsPerCharge +
         FreshMemoryCharge(load.fileBytes, load.picture.pixels);
}

// A new animation entry copies its script and goes to the front of the
// hero's list of animations, moving every entry there: the list outlives
// the frame and grows while its animations last.
int64_t AnimeCharge(const cCommand& command) {
  const cHero* hero = StageHero();
  const int64_t entries = hero != nullptr ? static_cast<int64_t>(hero->m_AnimeList.size()) : 0;
  return 1 + static_cast<int64_t>(AnimeCommandRows(command)) / kAnimeRowsPerCharge +
         entries / kMovedAnimeEntriesPerCharge;
}

// A change of the base animation set builds a script for every state of the
// set and copies it into the character's player, whatever set it had.
int64_t AnimeSetCharge(const cCommand& command) {
  return kMakeCharge + static_cast<int64_t>(AnimeSetCommandRows(command)) / kAnimeSetRowsPerCharge;
}

// A new effect copies its script into a player kept in the scene's list
// until the effect has played, and one that waits adds up its frames.
int64_t EffectCharge(const cCommand& command) {
  return kMakeCharge + static_cast<int64_t>(EffectCommandRows(command)) / kEffectRowsPerCharge;
}

int64_t CommandCharge(const cCommand& command, int64_t unitsLeft) {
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
    case ItemType(FLOW_CMD_MESSAGE):
      return MessageCharge(command);
    case ItemType(FLOW_CMD_STAGE_CLEAR):
      return StageClearCharge(command);
    case ItemType(FLOW_CMD_GAME_WAIT):
      return kMakeCharge;
    case ItemType(FLOW_CMD_ANIME_SET):
      return AnimeSetCharge(command);
    case ItemType(FLOW_CMD_EFFECT):
      return EffectCharge(command);
    case ItemType(FLOW_CMD_ANIME):
      return AnimeCharge(command);
    case ItemType(FLOW_CMD_PICTURE):
      return PictureCharge(command, unitsLeft);
    case ItemType(FLOW_CMD_SOUND):
      // Sound 0 returns before anything is sent to the main thread.
      return SoundCommandNumber(command) == 0 ? 1 : kSoundCharge;
    case ItemType(FLOW_CMD_BGM):
      return MusicCharge(command, unitsLeft);
    default:
      return 1;
  }
}

}  // namespace

int ItemCommandCharge(const cCommand& command, int unitsLeft) {
  // A price past every frame's units never runs nested, whatever it is.
  return static_cast<int>(std::min<int64_t>(CommandCharge(command, unitsLeft), kUnaffordable));
}

int ItemCommandCharge(const cCommand& command) {
  const int64_t charge = CommandCharge(command, std::numeric_limits<int64_t>::max());
  return static_cast<int>(std::min<int64_t>(charge, kUnaffordable));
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
