/*
 * Runs a stored procedure that lists document kinds as a data set for a choice list, and calls a
 * chooser that another loaded library exports. The TDocKinds constructor only names the procedure
 * and its parameters; Open fills in the operator, runs it and dresses the fields. A failed Open
 * ends in a close and false without a message, while RunDocKindChooser reports its failures to the
 * user.
 */
#include "DocKinds.h"

#include "ExportFuncU.h"
#include "GlobalDBU.h"
#include "GlobalDBUFields.h"
#include "GlobalUMessages.h"
#include "GlobalVariablesU.h"
#include "HostLayerU.h"

#include <exception>

namespace Internal::DocKindsImpl {

// The fields with a caption are the ones shown in the choice list.
struct Caption {
  const char* field;
  const char* caption;
};
constexpr Caption kCaptions[] = {
    {"GroupName", "Група"},          {"Name", "Наименование"},
    {"DocClassName", "Клас документ"}, {"ReflectName", "Влияние"},
    {"DocViewName", "Изглед"},       {"EndToDate", "Приключен към дата"},
    {"ValidToDate", "Валиден до дата"},
};
constexpr const char* kHidden[] = {"ID",           "ID__N_GroupD",  "ID__N_DocClass", "ID__D_DCReflect",
                                   "ID__N_DocView", "Info",          "MenuIcon"};
// Position of @OperatorID in the order the constructor adds the parameters: @Kind is 0, @ID is 1,
// @OperatorID is 2. A parameter added before it moves the position, and Open would then write the
// operator into the wrong one.
constexpr int kOperatorParameter = 2;

// The documents module's chooser: the kind's ID changed in place, and a mode
// that this caller always passes as 0.
using OneChoiceDocKindProc = bool(int& id, int mode);

} // namespace Internal::DocKindsImpl

using namespace Internal::DocKindsImpl;

TDocKinds::TDocKinds(const QSqlDatabase& connection) : kinds_(std::make_unique<TQorStoredProcDataSet>(connection))
{
  kinds_->procedureName = QStringLiteral("DocKindSelDocKind");
  AddParameter(kinds_->parameters, QStringLiteral("@Kind"), QMetaType::Int, 0, TParameterDirection::Input, 0);
  AddParameter(kinds_->parameters, QStringLiteral("@ID"), QMetaType::Int, 0, TParameterDirection::Input, 0);
  AddParameter(kinds_->parameters, QStringLiteral("@OperatorID"), QMetaType::Int, 0, TParameterDirection::Input, 0);
  AddParameter(kinds_->parameters, QStringLiteral("@WithSettingsData"), QMetaType::Bool, false,
               TParameterDirection::Input, 0);
}

TDocKinds::~TDocKinds() = default;

bool TDocKinds::Open()
{
  try {
    kinds_->close();
    // Set on each opening, not in the constructor, so that a change of operator takes effect at
    // the next Open.
    kinds_->parameters[kOperatorParameter].value = OperatorID;
    kinds_->open();
    if (!kinds_->findField(QStringLiteral("ID")) || !kinds_->findField(QStringLiteral("Name"))) {
      kinds_->close();
      return false;
    }
    for (const char* field : kHidden)
      HideField(kinds_.get(), QString::fromLatin1(field));
    // The captions are Cyrillic literals and need fromUtf8; the field names are plain ASCII, for
    // which fromLatin1 is enough.
    for (const Caption& c : kCaptions)
      ApplyFieldSettings(kinds_.get(), QString::fromLatin1(c.field), QString::fromUtf8(c.caption), QString());
    return true;
  } catch (const std::exception&) {
    // The close after a failure may throw as well; its own try keeps that from leaving Open.
    try {
      kinds_->close();
    } catch (const std::exception&) {
    }
    return false;
  }
}

bool TDocKinds::IsOpen() const { return kinds_->active(); }

DataSet* TDocKinds::Kinds() const { return kinds_.get(); }

bool DocKindsCanBeLoaded()
{
  TDocKinds kinds(PackAdoConnection);
  return kinds.Open();
}

bool RunDocKindChooser(int& id)
{
  const QString library = QStringLiteral("Pemrak.dll");
  // Tested before the function is looked up, so that a missing module and a missing function get
  // different messages.
  if (!LibraryIsLoaded(library)) {
    MessageDlgQor(QStringLiteral("Не е открит модулът \"%1\"!").arg(library), mtError, mbOK, 0, mrOk);
    return false;
  }
  // The cast is not checked by the compiler: OneChoiceDocKindProc must match the exported function
  // exactly in parameters and result.
  auto* chooser = reinterpret_cast<OneChoiceDocKindProc*>(FindLoadedDllFunction(library, "OneChoiceDocKind"));
  if (!chooser) {
    MessageDlgQor(QStringLiteral("Не е открита функцията \"OneChoiceDocKind\" в модулът \"%1\"!").arg(library),
                  mtError, mbOK, 0, mrOk);
    return false;
  }
  // The chooser's own result is not passed on, so true below means only that it was called; a
  // choice shows as a changed id.
  chooser(id, 0);
  return true;
}
