#pragma once
// TDriftTree: the dock pane of a nomenclature window that shows the groups of
// its elements as a tree. The operator adds, edits, deletes, cuts, copies and
// pastes groups (within the rights the server grants), searches the tree,
// opens the state and document-use windows of other modules for a group,
// edits the rights on a group and the group's field initialisation. The pane
// also fills the automatically numbered fields of a new element of a group
// and gives the numbers back when the element is abandoned.
//
// Every read and write goes through the Group procedures on the packet
// connection (DriftTreeHostLayer.h); the pane keeps only a clipboard of group
// IDs and caches rebuilt on each load (the groups' hints and the numbered
// fields). The pane's owner is the TNomForm whose nomenclature object gives
// Caption, ViewSubDetails, FromNodeID, GroupFilterID, AddRole, NomID,
// NomKind, RightsObjKind, StateProcName and UseInDocsProcName.
//
// A node shows the group's Name and carries its ID (Qt::UserRole); the root
// carries 0 for the whole nomenclature or FromNodeID. A node of a group
// without sub-groups carries NoSubGroupsRole. Nodes are sorted by text with
// the data-set model's comparator at every level. The pane keeps its owner
// form when the host docks it into one of the form's panels.

#include "corvex_global.h"

#include <QIcon>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class DataSet;
class QAction;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;
class QorXmlNode;
class SqlDataSet;
class TNomForm;
class TNomObject;
class TStoreForm;

class CORVEX_EXPORT TDriftTree : public QWidget {
  Q_OBJECT
public:
  static constexpr int IDRole = Qt::UserRole;
  static constexpr int NoSubGroupsRole = Qt::UserRole + 1;

  // Keys "N_" + groupKey, "T_" + groupKey, "N_" + nomKey and nomKey.
  TDriftTree(TNomForm* owner, const QString& groupKey, const QString& nomKey);
  TDriftTree(TNomForm* owner, const QString& tableGroup, const QString& tableStr, const QString& tableNom,
             const QString& nomKey);
  ~TDriftTree() override;
  void SetKeys(const QString& groupKey, const QString& nomKey);

  QString TableGroup, TableStr, TableNom, NomKey;
  QList<int> CopiedGroups;
  // 0 nothing taken, 1 taken by Cut (paste moves), 2 taken by Copy (paste copies).
  int PasteMode = 0;
  bool AllowCopy = true;
  std::function<void(TDriftTree*)> OnCopyGroup;
  std::function<void(TDriftTree*)> OnDeleteGroup;
  std::function<bool(QObject*)> OnCanDeleteGroup;
  bool NoFieldInitialize = true;
  bool ViewOnly = false;
  std::unique_ptr<SqlDataSet> InfoDataSet;
  QTreeWidgetItem* HintNode = nullptr;
  int ObjectAddID1 = 0, ObjectAddID2 = 0, ObjectAddID3 = 0;

  // The numbered fields of the groups and the numbers taken for the element
  // being created.
  struct TAutoNomField {
    int GroupID;
    QString Name;
    int AutoNom;
  };
  struct TAutoNomValue {
    QString FieldName;
    int AutoNom;
    qint64 ReceivedNum;
  };
  bool AutoNomFieldsOpen = false;
  std::vector<TAutoNomField> memAutoNomFields;
  std::vector<TAutoNomValue> memAutoNomValues;

  TNomObject* NomObject() const;

  void LoadTree();
  void OpenGroup(int groupID);
  bool OpenGroupByNomID(int elementID);
  int GetSelectedID() const;
  bool CanEditNode(int groupID);
  bool CheckForDetails();
  bool CheckForCorrectPlace(int targetID);
  bool MoveTreeEl(int targetID);
  bool CopyTreeEl(int targetID);
  QString GetDescriptionForLogOperation(int groupID, bool withCaption);
  void RefreshInfoDSet();
  void RefreshAutoNomFieldsMemTable();
  void FillAutoNomValues(DataSet* dataSet, int groupID);
  void CancelAutoNomValues(DataSet* dataSet);
  void DefaultVisualSettings();
  void LoadVisualSettings(const QorXmlNode* node);
  void PrepareVisualSettings(QorXmlNode* node) const;

  // The popup and its items.
  void pupTreeView1Popup();
  void ppAppend1Click();
  void ppRename1Click();
  void ppDelete1Click();
  void ppCut1Click(QAction* sender);
  void ppPaste1Click();
  void ppExpandClick();
  void ppCollapseClick();
  void ppFindClick();
  void ppFindNextClick();
  void ppStateClick();
  void ppUseInDocsClick();
  void ppRightsClick();
  void ppFieldInitializeClick();
  void StoreForm1Save(QStringList& lines);
  void StoreForm1Load(QStringList& lines);

  // The text ppFind searches for (empty before the first search).
  QString FindText;

  QTreeWidget* TreeView1;
  QMenu* pupTreeView1;
  QAction *ppAppend1, *ppRename1, *ppDelete1, *ppCut1, *ppCopy1, *ppPaste1, *ppExpand, *ppCollapse, *ppFind,
      *ppFindNext, *ppState, *ppUseInDocs, *ppRights, *ppFieldInitialize;
  TStoreForm* StoreForm1;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void build();
  QTreeWidgetItem* selectedNode() const;
  QTreeWidgetItem* addNode(QTreeWidgetItem* parent, const QString& name, int id, bool subGroups);
  void sortTree();
  void keepSiblingSelection();
  QString stateRequest(bool useInDocs) const;
  bool changingGuard_ = false;
  QIcon groupIcon_;
  // The window the pane belongs to, also once it is docked elsewhere.
  QPointer<TNomForm> owner_;
};
