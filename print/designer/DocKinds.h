#pragma once
// The document kinds that a description's document data (action types 4
// and 7) are made as: the rows of the host's procedure DocKindSelDocKind
// (@Kind 0, @ID 0, @OperatorID the logged-in operator, @WithSettingsData
// false) on the shared connection, through the host layer's registry of
// procedures returning rows. An installation without the documents module
// registers no such procedure: the kinds then cannot be loaded, which is not
// an error (the root settings keep a DocKind read from a description as it
// is). Rows without the fields ID and Name count as kinds not loaded.
//
// The documents module's own chooser OneChoiceDocKind is called only when
// that module is already loaded in the process; it is never loaded for it.

#include "lumeno_global.h"

#include <QSqlDatabase>
#include <QString>

#include <memory>

class DataSet;
class TQorStoredProcDataSet;

class LUMENO_EXPORT TDocKinds {
public:
  explicit TDocKinds(const QSqlDatabase& connection);
  ~TDocKinds();
  TDocKinds(const TDocKinds&) = delete;
  TDocKinds& operator=(const TDocKinds&) = delete;

  // Sets @OperatorID to the logged-in operator and opens the kinds anew
  // (closed first when open), with the fields' captions; false, the kinds
  // closed and nothing shown, when that fails.
  bool Open();
  bool IsOpen() const;
  DataSet* Kinds() const;

private:
  std::unique_ptr<TQorStoredProcDataSet> kinds_;
};

// Whether the kinds can be loaded now on the shared connection (opened once
// and closed again).
LUMENO_EXPORT bool DocKindsCanBeLoaded();

// The documents module's chooser with the kind's ID (changed in place) and 0,
// when the module Pemrak is loaded and exports it; otherwise the error
// "Не е открит модулът "Pemrak.dll"!" or "Не е открита функцията
// "OneChoiceDocKind" в модулът "Pemrak.dll"!" is shown and id is left as it
// is. False when the chooser could not be called.
LUMENO_EXPORT bool RunDocKindChooser(int& id);
