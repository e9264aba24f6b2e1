/*
 * Keeps snapshots of a run's work tables and lets the user pick one to return to. SaveBMStep
 * appends a snapshot, or on a return restores the one with its step index and drops the later
 * ones. GoToBMStep changes only the step index; the tables change when SaveBMStep is next called
 * for that step with returning set.
 */
#include "SavedPositions.h"

#include "GlobalObjectsU.h"
#include "MemDataSet.h"
#include "MenuChoiceForm.h"
#include "MenuSetData.h"
#include "IndFormU.h"
#include "QorInd.h"

#include <QApplication>

#include <algorithm>

namespace Internal::SavedPositionsImpl {

void loadCopy(MemDataSet& table, MemDataSet& copy)
{
  table.loadFromDataSet(copy, MemDataSet::LoadStructure | MemDataSet::LoadFieldProperties | MemDataSet::LoadRecords);
  if (!table.active())
    table.open();
  table.first();
}

} // namespace Internal::SavedPositionsImpl

using namespace Internal::SavedPositionsImpl;

void SaveBMStep(TSaveBMObjList* positions, MemDataSet& source, MemDataSet& params, int step, const QString& caption,
                bool returning)
{
  if (!positions)
    return;
  if (!returning) {
    positions->push_back(std::make_unique<TSaveBMObj>(source, params, caption, step));
    return;
  }
  const auto saved = std::find_if(positions->begin(), positions->end(),
                                  [step](const std::unique_ptr<TSaveBMObj>& p) { return p->StepIndex == step; });
  if (saved != positions->end()) {
    loadCopy(source, *(*saved)->SourceCopy);
    loadCopy(params, *(*saved)->ParamCopy);
  }
  // With positions of steps 1, 3 and 5, a return to step 3 removes only 5. This runs even if no
  // position of the step itself was found.
  std::erase_if(*positions, [step](const std::unique_ptr<TSaveBMObj>& p) { return p->StepIndex > step; });
}

void GoToBMStep(TSaveBMObjList* positions, const QString& caption, int& step, TQorInd* indicator)
{
  if (!positions || positions->empty())
    return;
  TMenuChoiceForm form(QApplication::activeWindow());
  form.setWindowTitle(caption);
  for (const auto& p : *positions)
    form.AddChoice(p->Caption, form.PositionChoiceWidth());
  form.AddChoice(MenuExitCaption(caption), form.PositionChoiceWidth());
  form.FitToChoices(false);
  if (form.exec() != QDialog::Accepted) {
    if (indicator)
      indicator->StopProcess();
    return;
  }
  const int chosen = form.CheckedIndex();
  // The exit item was added last, so its index equals the list size: with three positions it is 3
  // and fails this test, as does a negative index for no choice.
  if (chosen >= 0 && chosen < int(positions->size()))
    step = positions->at(std::size_t(chosen))->StepIndex;
}
