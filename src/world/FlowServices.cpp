/*
 * Gives the world one point of access to the flow interpreter. FlowServices returns the installed
 * services, or a built-in fallback when none is set. SetFlowServices stores the pointer without
 * taking ownership, since nothing here deletes it, and passing null brings back the fallback.
 */
#include "world/FlowServices.h"

#include <atomic>

namespace {

// What the world meets when no interpreter is installed: every flow
// operation does nothing, every condition fails and no aim has a solution.
class cNoFlowServices final : public cFlowServices {
 public:
  int InstallFlows(cCharaBase&, cSafeVector<cFlow>&, int, int) override { return 0; }
  void FireFlowTrigger(cCharaBase&, int, cCharaBase*, int) override {}
  void CopyFlowStates(cCharaBase&, const cSafeVector<cFlowState>&) override {}
  void RemoveFlow(cCharaBase&, int) override {}
  void RunFlowAnimeCues(cCharaBase&) override {}
  int RunFlowPass(cCharaBase&, int) override { return 0; }
  bool EvalStatusCondition(const cCond&, cCharaBase&) override { return false; }
  bool StatusCondition2Holds(cCharaBase&, const cCond&) override { return false; }
  bool StatusCondition3Holds(cCharaBase&, const cCond&) override { return false; }
  bool RangeConditionHolds(cCharaBase&, const cCond&) override { return false; }
  bool KeyConditionsHold(cCharaBase&, cFlowState&) override { return false; }
  bool MatchKeyCondition(cCharaBase&, const cKeyCond&, const cKeyInput&) override { return false; }
  void ConvertMoveTime(cCmdState&, int) override {}
  int SolveAimVelocity(double&, double&, int&, cGameObj*, double, double, double, double, double, int, int,
                       int) override {
    return 0;
  }
  void ApplyArrange(cCommand&, const cArrangeEntry&, cCharaBase&) override {}
  void ApplyHeroArranges(cCommand&, cHero&) override {}
  void ExpandLoopCommands(cSafeVector<cCommand>&) override {}
  int RunItemCommand(cHero&, cCommand&) override { return 0; }
  // This is the fallback's only operation that answers with 1 rather than zero or false.
  int ItemCommandCharge(const cCommand&, int) override { return 1; }
  int CmdChangeFlow(cCharaBase&, cCommand&, int) override { return 0; }
};

// The pointer is atomic, so a call from another thread always reads a whole pointer, either the
// old one or the new one.
std::atomic<cFlowServices*> g_InstalledServices{nullptr};

}  // namespace

cFlowServices& FlowServices() {
  // A function-local static is built on the first call and lives until the program ends, so the
  // returned reference stays valid.
  static cNoFlowServices none;
  cFlowServices* installed = g_InstalledServices.load();
  return installed != nullptr ? *installed : none;
}

void SetFlowServices(cFlowServices* services) { g_InstalledServices.store(services); }
