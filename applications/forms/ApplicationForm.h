#pragma once
// The modal form of one application, built from its document's element
// descriptions: a header with the certificate's operation, flag and date, one page
// per section (base data, certified circumstances, certified changes; application
// 9 splits its circumstances over four inner pages), each page scrolling on its
// own, a group per element, one edit per value (combo box for a list index, check
// box, a pair of options for a three-state answer or an identifier kind,
// the one date editor over a one-row dates table, line edit or
// choice edit), a grid per table, and the attach and save buttons of
// attached documents.
//
// The values live in the document model (ApplicationDocument.h); the form
// copies them in after every load and out before every save. Each table is
// shown in the system's grid TQorDBGrid with its record-count bar, wired in
// WireGrid(); in the children grid the identifier kinds of the child, the
// mother and the father are picked from the kinds list (TGridPairChoice).

#include "ApplicationDocument.h"
#include "quillon_global.h"

#include <QDialog>
#include <QMap>

#include <memory>

class DataSource;
class MemDataSet;
class QAction;
class QScrollArea;
class QTabWidget;
class TGridPairChoice;
class TQorDBGrid;
class QWidget;

class QUILLON_EXPORT TApplicationForm : public QDialog {
  Q_OBJECT
public:
  TApplicationForm(QWidget* owner, int kind, std::unique_ptr<TApplicationDocument> document, const QString& headInfo,
                   const QString& baseXml, const QString& currentXml);
  ~TApplicationForm() override;

  int Kind() const { return kind_; }
  TApplicationDocument* Document() const { return document_.get(); }
  // The edit of a value ("Declaration/Data1@RiskInsured" is its object name).
  QWidget* Edit(const QString& path, const QString& attr) const;
  TQorDBGrid* Grid(const QString& table) const { return grids_.value(table); }
  // The children grid's choice of the three identifier kinds (null without children).
  TGridPairChoice* ChildrenKindChoice() const { return childrenKindChoice_; }

  void SetReadOnlyMode(bool readOnly);
  bool ReadOnly() const { return readOnly_; }
  // The document the caller takes after OK.
  const QString& ResultXml() const { return result_; }

  QString SaveToXML(bool stamp);
  // Loads the document; the messages of a refused or failed load are shown.
  void LoadFromXML(const QString& xml);

  void btnSynchClick();
  void btnPrintClick();
  void N1Click();
  void N2Click();
  void N3Click();
  void N4Click();

  // Widens the form by a vertical scroll bar's width for each page whose
  // scroll bar shows; runs when the form is shown.
  void FormShow();

  void done(int result) override;

protected:
  void showEvent(QShowEvent* event) override;

private:
  void Build();
  // The caption of a value's edit.
  QString caption(const QString& path, const QString& attr) const;
  QWidget* BuildEdit(const TElementDescription& description, const TStoredAttrRule& attr, QWidget* parent);
  QWidget* WireGrid(const QString& table, QWidget* parent);
  void DocumentToForm();
  void FormToDocument();
  void ShowLoadOutcome(TLoadOutcome outcome, const QString& error);

  int kind_;
  std::unique_ptr<TApplicationDocument> document_;
  QString headInfo_;
  QString baseXml_;
  QString currentXml_;
  QString result_;
  bool readOnly_ = false;
  QMap<QString, QWidget*> edits_;
  QMap<QString, TQorDBGrid*> grids_;
  // The scrolling page areas, in page order.
  QList<QScrollArea*> scrollPages_;
  QList<DataSource*> sources_;
  std::unique_ptr<MemDataSet> dates_;
  std::unique_ptr<MemDataSet> identifierKinds_;
  TGridPairChoice* childrenKindChoice_ = nullptr;
  QWidget* savePanel_ = nullptr;
  QAction* savePanelAction_ = nullptr;
  QAction* exitPanel_ = nullptr;
  QAction* synch_ = nullptr;
};

// A new form of the kind (9, 10 or 11); null for a kind without a form.
QUILLON_EXPORT std::unique_ptr<TApplicationForm> CreateApplicationForm(int kind, const QString& headInfo,
                                                                       const QString& baseXml, const QString& xml);

// The library's form opener (QuillonExports.h): the form of kind 9, 10 or
// 11; no form for other kinds (result 0).
QUILLON_EXPORT int OpenApplicationForm(int kind, const QString& headInfo, const QString& baseXml, const QString& xml,
                                       bool readOnly, const QIcon* icon, QString& result);
