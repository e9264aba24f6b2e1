#pragma once
// Internal parts of the form-state store (StoreForm.h): which controls a
// kind handles, value texts, and the per-control reading and writing that
// does not need the store's own state.

#include "QorXmlNode.h"
#include "StoreForm.h"

#include <QDateTime>

#include <memory>

#include <stdexcept>

class QButtonGroup;
class QSplitter;

namespace Internal::StoreFormParts {

// A failure inside one step; the store turns it into a false result.
struct StepFailed : std::runtime_error {
  StepFailed();
};

// The order in which Load reads and Save writes the kinds (soOther after them).
inline constexpr TSaveOption KindOrder[] = {soForm,         soSplitters,    soQorDBGrids, soCheckBoxes, soRadioGroups,
                                            soRadioButtons, soPageControls, soDateTimes,  soComboBoxes, soFindFirstNexts,
                                            soDialogs,      soSpeedButtons, soQorDBEdits, soQorEdits};

QString rootName(TSaveOption kind);
QString boolText(bool value);
// Boolean and integer attribute texts; a text that does not convert throws StepFailed.
bool toBool(const QString& text);
int toInt(const QString& text);
int intAttribute(const QorXmlNode& node, const QString& name, int def);
bool isStorableName(const QString& name);
bool ownedByForm(const QObject* object, const QObject* owner);
bool ofKind(TSaveOption kind, const QObject* o);
// The kind OnlyForComp narrows the options to; soForm stands for "none".
TSaveOption kindOfComponent(const QObject* o);
QString dateTimeText(const QDateTime& dt);
QDateTime dateTimeFromText(const QString& text);
int paneSize(const QSplitter* s, const QWidget* w);
void applySplitterValue(QSplitter* s, QWidget* control, int value);
int buttonGroupIndex(const QButtonGroup* g);
void setButtonGroupIndex(QButtonGroup* g, int index);
std::unique_ptr<QorXmlNode> choiceElementForSave(const TStoreFormChoiceClient* c);
void transferVer1toVer2(const QorXmlNode& old, QorXmlNode& target);
void loadChoiceElement(TStoreFormChoiceClient* c, const QorXmlNode& element);
TStoreFormScreen machineScreen(const QWidget* owner);

} // namespace Internal::StoreFormParts
