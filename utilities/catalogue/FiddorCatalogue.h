#pragma once
// The operators' report catalogue over its three tables of a folder's
// data.sqlite: FiddorEl (groups and reports), OpSStrTr (the closure rows of
// the tree: every element has one row to its direct parent, IsDirect 1, and
// one row to each farther ancestor, the root 0 included, IsDirect 0) and
// OpSNast (each operator's view settings).
//
// Every value is bound as a parameter, so names and definitions may hold any
// character. A change of several statements runs in one transaction and is
// rolled back as a whole when one fails (the error is raised). A new
// element's key is its own insert's id.

#include "fiddor_global.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <optional>

struct FiddorElement {
  int key = 0;
  QString name;
  int kind = 0; // 0 group, 1 report
  QDate date;
  QString definition;
};

// One closure row of an element.
struct FiddorLink {
  int parent = 0;
  bool direct = false;
  bool operator==(const FiddorLink&) const = default;
};

struct FiddorSearch {
  QString text;           // the name contains it, case ignored (Cyrillic too); empty: any
  std::optional<int> kind{}; // nothing: both kinds
  std::optional<QDate> from{}, to{};
};

struct FiddorView {
  QList<int> widths;
  int selectedNode = 0;
};

// Creates the three tables; with recreate every table is made anew (rows lost),
// otherwise only the missing ones.
FIDDOR_EXPORT void CreateFiddorTablesIn(const QSqlDatabase& db, bool recreate);
// Repairs the three tables (the definition tables' routine); see PreInd_TBL.
FIDDOR_EXPORT int FiddorTableCount();
FIDDOR_EXPORT bool RepairFiddorTables(const QSqlDatabase& db, QStringList& log, const std::function<bool(int)>& progress);

class FIDDOR_EXPORT FiddorCatalogue {
public:
  FiddorCatalogue(const QSqlDatabase& db, int operatorId) : db_(db), operator_(operatorId) {}

  int operatorId() const { return operator_; }
  void setOperator(int operatorId) { operator_ = operatorId; }

  int addGroup(int parent, const QString& name);
  int addReport(int parent, const QString& name, const QString& definition);
  // False when target is x itself or lies below x.
  bool canPlace(int x, int target) const;
  // Raises EQorException "Не може да поставите елемента на избраното място!" when x cannot go under target.
  void move(int x, int target);
  // Copies x with its subtree under target; the key of the copy.
  int copy(int x, int target);
  // Deletes x with its subtree and all their closure rows.
  void remove(int x);
  void rename(int x, const QString& name);
  void setReport(int x, const QString& name, const QString& definition);
  // True when a report of the operator lies anywhere below the group.
  bool groupHasReports(int group) const;

  std::optional<FiddorElement> element(int key) const;
  // The groups (kind 0) or reports (kind 1) directly in the group, of the operator.
  QList<FiddorElement> contents(int group, int kind) const;
  // The element's direct parent (0 for the root or when unknown).
  int parentOf(int key) const;
  // The element's closure rows, nearest ancestor first as stored.
  QList<FiddorLink> links(int key) const;
  QList<FiddorElement> search(const FiddorSearch& search) const;

  void saveView(const FiddorView& view) const;
  // The operator's stored view; nothing when none is stored.
  std::optional<FiddorView> loadView() const;

private:
  int insertElement(int parent, const QString& name, int kind, const QString& definition);

  QSqlDatabase db_;
  int operator_ = 0;
};
