/*
 * Moves the state of a form's controls between the live widgets and XML texts kept one per kind
 * under a master row. Load first fetches the master id and detail rows in one host operation, then
 * parses each text and applies its elements to the controls found by name. Save goes the other
 * way, from components to elements to one text per kind, with the database writes inside the host
 * operation. Helpers report failure by throwing StepFailed; guarded steps turn that into a cleared
 * result flag, and the public methods turn what still escapes into false. The two settings flags
 * read while loading decide whether a later save is allowed.
 */
#include "StoreForm.h"

#include "DateByFormulaU.h"
#include "GlobalDBU.h"
#include "GlobalVariablesU.h"
#include "QorDateTimePicker.h"
#include "QorDockPanel.h"
#include "StoreFormDB.h"
#include "QorXmlNode.h"
#include "StoreFormParts.h"
#include "TextMemoFormsU.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialog>
#include <QFileDialog>
#include <QRegularExpression>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QWidget>
#include <QXmlStreamWriter>

#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <typeinfo>

// The constructor fills this struct by position (q, owner, db, screen, pendingDockText, result),
// so a field added or moved here must be matched there.
struct TStoreForm::Impl {
  TStoreForm* q;
  QWidget* owner;
  QSqlDatabase db;
  std::function<TStoreFormScreen()> screen;
  // Dock document taken ahead of time by InitializePageControlsDockSettingsTemp; while it is not
  // empty, SaveDock writes it instead of reading the tab widgets.
  QString pendingDockText;
  // Shared by the steps of one Load or Save. Both set it to true at the start, and from then on
  // steps only clear it, so one failed step makes the whole run return false.
  bool result = true;

  bool isForm() const { return owner && owner->isWindow(); }
  // ForceSave overrides the two settings flags but not ActiveSaving: with ActiveSaving false
  // nothing is saved, even when forced.
  bool savingAllowed() const
  {
    return q->ActiveSaving && ((q->privateSettings_ && q->saveSettings_) || q->ForceSave);
  }

  // Replaces the caller's operator by OperatorIDForVisualSettings when both are non-zero. With the
  // setting at 3, operator 7 becomes 3 and operator 0 stays 0; with the setting at 0, operator 7
  // stays 7.
  int keyOperator(int op) const { return op != 0 && OperatorIDForVisualSettings != 0 ? OperatorIDForVisualSettings : op; }

  // One run of "OpSetGetStoreFormID" for this form.
  int runGetId(int op, int app, QVariant& priv, QVariant& save) const
  {
    QVariant id;
    if (!OpSetGetStoreFormID(db, op, StoreFormClassName(owner), owner->property("Tag").toInt(), q->AddTag1,
                             q->AddTag2, q->AddTag3, id, app, priv, save))
      throw Internal::StoreFormParts::StepFailed();
    // A null id converts to 0, which masterIdForLoad takes as "no data" and masterIdForSave as a
    // failure.
    return id.toInt();
  }

  int masterIdForLoad(int op)
  {
    QVariant priv = true;
    QVariant save = true;
    int id = runGetId(keyOperator(op), 0, priv, save);
    // The second lookup uses operator -1 directly, not through keyOperator, so the visual-settings
    // operator cannot replace it. The flags stored below are those left by whichever lookup ran
    // last, and savingAllowed reads them at the next save.
    if (id == 0 && q->WhenNotData == wndGetDefault)
      id = runGetId(-1, 0, priv, save);
    q->privateSettings_ = priv.toBool();
    q->saveSettings_ = save.toBool();
    return id;
  }

  // Works on copies of the flags, so a save never changes what the last load stored in the form.
  // The app argument is 2 for a forced save and 1 otherwise, where loading passes 0.
  int masterIdForSave(int op) const
  {
    QVariant priv = q->privateSettings_;
    QVariant save = q->saveSettings_;
    const int id = runGetId(keyOperator(op), q->ForceSave ? 2 : 1, priv, save);
    if (id == 0)
      throw Internal::StoreFormParts::StepFailed();
    return id;
  }

  QList<StoreFormDetRow> detailRows(int masterId) const
  {
    // No value means the query failed and throws; an empty list is a valid answer for a master row
    // without details.
    std::optional<QList<StoreFormDetRow>> rows = OpSetSelectStoreFormDet(db, masterId);
    if (!rows)
      throw Internal::StoreFormParts::StepFailed();
    return *rows;
  }

  // The pointer refers into the caller's list and is good only while that list lives unchanged. If
  // a kind occurs twice, the first row wins.
  static const StoreFormDetRow* rowOfKind(const QList<StoreFormDetRow>& rows, TSaveOption kind)
  {
    for (const StoreFormDetRow& r : rows)
      if (r.kind == kind)
        return &r;
    return nullptr;
  }

  QList<QObject*> components(TSaveOption kind, bool respectOnly = true) const
  {
    using namespace Internal::StoreFormParts;
    QList<QObject*> found;
    // The component is held by a QPointer, so once it is destroyed this is null and the search
    // covers the whole form again. The dock methods pass respectOnly as false and ignore the
    // restriction altogether.
    const QObject* only = q->onlyForComp_.data();
    for (QObject* o : owner->findChildren<QObject*>()) {
      if (respectOnly && only && o != only)
        continue;
      if (isStorableName(o->objectName()) && ownedByForm(o, owner) && ofKind(kind, o))
        found.append(o);
    }
    return found;
  }

  // Searches through components, so while a store is restricted to one component the stored
  // elements of other controls find nothing here and are skipped without counting as failures.
  QObject* find(TSaveOption kind, const QString& name) const
  {
    for (QObject* o : components(kind))
      if (o->objectName() == name)
        return o;
    return nullptr;
  }

  // Runs one step; an exception clears the result flag.
  template <typename F> void guarded(F&& step)
  {
    try {
      step();
    } catch (...) {
      result = false;
    }
  }

  // Runs one step of a host operation (RunHostOperation): as guarded, but a
  // step that lost the connection ends the operation, which restores the
  // connection and runs again whole.
  template <typename F> void guardedOnHost(F&& step)
  {
    try {
      step();
    } catch (...) {
      // The rethrow has to reach RunHostOperation for the operation to be repeated; swallowing it
      // here would let the remaining kinds run on a dead connection.
      if (HostConnectionLost(db))
        throw;
      result = false;
    }
  }

  void setDefaultFormSettings()
  {
    if (q->WhenNotFormData == wnfdDoNone || !owner)
      return;
    // Leaves the maximised and minimised states first, so that the size and position set below
    // apply to a normal window.
    owner->setWindowState(owner->windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized));
    const QRect r = DefaultFormGeometry(q->WhenNotFormData, QRect(owner->pos(), owner->size()), q->DefaultFormWidth,
                                        q->DefaultFormHeight, q->Screen().workArea);
    owner->resize(r.size());
    owner->move(r.topLeft());
  }

  void loadForm(const StoreFormDetRow* row)
  {
    using namespace Internal::StoreFormParts;
    // A missing or empty row is not an error: the form gets its default placement. A text that
    // does not parse throws, while a root of another name leaves the form as it is.
    if (!row || row->info.isEmpty()) {
      setDefaultFormSettings();
      return;
    }
    const std::unique_ptr<QorXmlNode> root = QorXmlNode::parse(row->info);
    if (!root)
      throw StepFailed();
    if (root->name() != rootName(soForm))
      return;
    // A form stored as maximised is only maximised again; the width, height and position in the
    // same element are not applied.
    if (root->hasAttribute(QStringLiteral("wsMax")) && toBool(root->attribute(QStringLiteral("wsMax")))) {
      owner->setWindowState((owner->windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
      return;
    }
    owner->setWindowState(owner->windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized));
    owner->resize(intAttribute(*root, QStringLiteral("Width"), owner->width()), owner->height());
    owner->resize(owner->width(), intAttribute(*root, QStringLiteral("Height"), owner->height()));
    // Read after the resize, as the fallback for a missing Left or Top, so an element holding only
    // a size keeps the form where it is.
    const QPoint place = StoredFormPlace(*owner);
    const int left = intAttribute(*root, QStringLiteral("Left"), place.x());
    const int top = intAttribute(*root, QStringLiteral("Top"), place.y());
    // The stored place is applied first and then replaced by the default placement if its corner
    // is off the desktop, for example Left 2500 on a desktop that ends at 1920 after a monitor was
    // removed.
    PlaceForm(*owner, QPoint(left, top));
    if (FormTopLeftOutsideDesktop(q->Screen().desktop, left, top))
      setDefaultFormSettings();
  }

  void loadSplitters(const QorXmlNode& root)
  {
    using namespace Internal::StoreFormParts;
    // Splitter values are pixel sizes, so a maximised form is given the size of the work area
    // while they are applied. The old size is put back afterwards and the maximised state set
    // again last, whatever the resizes did to it.
    const QSize remembered = owner->size();
    const bool maximised = owner->isWindow() && owner->isMaximized();
    if (maximised)
      owner->resize(q->Screen().workArea.size());
    // This outer catch makes sure the size and state are put back below even if walking the
    // elements throws; a failure inside one element is already caught by guarded.
    try {
      for (const QorXmlNode* e : root.childElements())
        guarded([&] {
          auto* s = qobject_cast<QSplitter*>(find(soSplitters, e->name()));
          if (!s || s->count() == 0)
            return;
          QWidget* control = s->findChild<QWidget*>(e->attribute(QStringLiteral("Control")));
          // The named pane may be gone, renamed, or nested deeper, since findChild searches all
          // levels. indexOf accepts only direct panes, and otherwise the value goes to the first
          // pane, the one elementOf measures.
          if (!control || s->indexOf(control) < 0)
            control = s->widget(0);
          if (e->hasAttribute(QStringLiteral("Value")))
            applySplitterValue(s, control, toInt(e->attribute(QStringLiteral("Value"))));
        });
    } catch (...) {
      result = false;
    }
    if (maximised) {
      owner->resize(remembered);
      owner->setWindowState(owner->windowState() | Qt::WindowMaximized);
    }
  }

  void loadDateTime(QDateTimeEdit* edit, const QorXmlNode& e)
  {
    using namespace Internal::StoreFormParts;
    // A stored formula takes precedence over the stored date. If ApplyDateInitSettings returns
    // false, the code falls through to the DateTime attribute, which elementOf writes beside the
    // formula.
    if (auto* picker = qobject_cast<TQorDateTimePicker*>(edit)) {
      if (const QorXmlNode* formula = e.firstChildElement(QStringLiteral("DateByFormula"))) {
        picker->DateInitSettings = formula->toString();
        if (picker->ApplyDateInitSettings())
          return;
      }
    }
    if (!e.hasAttribute(QStringLiteral("DateTime")))
      return;
    // The stored day and time as they were shown, in the edit's own time zone:
    // a date edit keeps UTC, and a local midnight handed to it would show the
    // day before east of Greenwich.
    const QDateTime read = dateTimeFromText(e.attribute(QStringLiteral("DateTime")));
    const QDateTime dt = QDateTime(read.date(), read.time(), edit->timeSpec());
    // A date before the edit's minimum is raised to it: with a minimum of 1 January 1900, a stored
    // 30 December 1899 becomes 1 January 1900.
    edit->setDateTime(dt < edit->minimumDateTime() ? edit->minimumDateTime() : dt);
  }

  // The cast results are used without a null check because the object comes from find, which
  // returns only objects that ofKind accepted for this kind. A new kind needs its type test there
  // as well as a case here. For most kinds a missing attribute leaves the control as it is.
  void loadElement(TSaveOption kind, QObject* o, const QorXmlNode& e)
  {
    using namespace Internal::StoreFormParts;
    auto has = [&](const char* a) { return e.hasAttribute(QString::fromLatin1(a)); };
    auto text = [&](const char* a) { return e.attribute(QString::fromLatin1(a)); };
    switch (kind) {
    case soCheckBoxes:
    case soRadioButtons:
      if (has("Checked"))
        qobject_cast<QAbstractButton*>(o)->setChecked(toBool(text("Checked")));
      break;
    case soRadioGroups:
      if (has("ItemIndex"))
        setButtonGroupIndex(qobject_cast<QButtonGroup*>(o), toInt(text("ItemIndex")));
      break;
    case soPageControls: {
      auto* tabs = qobject_cast<QTabWidget*>(o);
      // Unlike the other kinds, a missing index selects the first page instead of keeping the
      // current one.
      const int index = intAttribute(e, QStringLiteral("ActivePageIndex"), 0);
      if (index >= 0 && index < tabs->count())
        tabs->setCurrentIndex(index);
      break;
    }
    case soComboBoxes: {
      auto* combo = qobject_cast<QComboBox*>(o);
      const int index = intAttribute(e, QStringLiteral("ItemIndex"), combo->currentIndex());
      // An index of -1 is valid and means no selection. A combo box with three items accepts -1 to
      // 2; a stored 3, left from a longer list, is ignored.
      if (index >= -1 && index < combo->count())
        combo->setCurrentIndex(index);
      break;
    }
    case soSpeedButtons:
      if (has("Down"))
        qobject_cast<QToolButton*>(o)->setChecked(toBool(text("Down")));
      break;
    case soDialogs:
      if (has("InitialDir"))
        qobject_cast<QFileDialog*>(o)->setDirectory(text("InitialDir"));
      break;
    case soDateTimes: loadDateTime(qobject_cast<QDateTimeEdit*>(o), e); break;
    case soFindFirstNexts: {
      auto* find = dynamic_cast<TStoreFormFindClient*>(o);
      // The three options are set in one call, so any that is missing from the element is passed
      // back with its current value.
      find->SetFindOptions(has("CaseSensitive") ? toBool(text("CaseSensitive")) : find->CaseSensitive(),
                           intAttribute(e, QStringLiteral("KindFind"), find->KindFind()),
                           intAttribute(e, QStringLiteral("StringKindFind"), find->StringKindFind()));
      if (has("EditText"))
        find->SetEditText(text("EditText"));
      break;
    }
    case soQorDBGrids:
      // The grid reports failure by its return value instead of throwing, so the flag is cleared
      // by hand.
      if (!dynamic_cast<TStoreFormGridClient*>(o)->LoadDataFromStoreForm(e.toString(), true))
        result = false;
      break;
    case soQorDBEdits:
    case soQorEdits: loadChoiceElement(dynamic_cast<TStoreFormChoiceClient*>(o), e); break;
    default: break;
    }
  }

  void loadKind(TSaveOption kind, const QList<StoreFormDetRow>& rows)
  {
    using namespace Internal::StoreFormParts;
    const StoreFormDetRow* row = rowOfKind(rows, kind);
    // The form kind goes on even without a row, because loadForm then applies the default
    // placement. For the other kinds no row means the controls keep their state.
    if (kind == soForm) {
      loadForm(row);
      return;
    }
    if (!row || row->info.isEmpty())
      return;
    const std::unique_ptr<QorXmlNode> root = QorXmlNode::parse(row->info);
    if (!root)
      throw StepFailed();
    if (root->name() != rootName(kind))
      return;
    if (kind == soSplitters) {
      loadSplitters(*root);
      return;
    }
    for (const QorXmlNode* e : root->childElements())
      guarded([&] {
        if (QObject* o = find(kind, e->name()))
          loadElement(kind, o, *e);
      });
  }

  // The element of one component, or nullptr when it writes none.
  std::unique_ptr<QorXmlNode> elementOf(TSaveOption kind, QObject* o)
  {
    using namespace Internal::StoreFormParts;
    // Elements are named after the component's objectName, which is how find matches them again on
    // loading; renaming a control therefore orphans its stored state.
    auto e = std::make_unique<QorXmlNode>(o->objectName());
    auto set = [&](const char* a, const QString& v) { e->setAttribute(QString::fromLatin1(a), v); };
    switch (kind) {
    case soSplitters: {
      auto* s = qobject_cast<QSplitter*>(o);
      if (s->count() == 0)
        return nullptr;
      set("Control", s->widget(0)->objectName());
      set("Value", QString::number(paneSize(s, s->widget(0))));
      break;
    }
    case soCheckBoxes:
    case soRadioButtons: set("Checked", boolText(qobject_cast<QAbstractButton*>(o)->isChecked())); break;
    case soRadioGroups: set("ItemIndex", QString::number(buttonGroupIndex(qobject_cast<QButtonGroup*>(o)))); break;
    case soPageControls: set("ActivePageIndex", QString::number(qobject_cast<QTabWidget*>(o)->currentIndex())); break;
    case soComboBoxes: set("ItemIndex", QString::number(qobject_cast<QComboBox*>(o)->currentIndex())); break;
    case soSpeedButtons: set("Down", boolText(qobject_cast<QToolButton*>(o)->isChecked())); break;
    case soFindFirstNexts: {
      const auto* find = dynamic_cast<const TStoreFormFindClient*>(o);
      set("CaseSensitive", boolText(find->CaseSensitive()));
      set("KindFind", QString::number(find->KindFind()));
      set("StringKindFind", QString::number(find->StringKindFind()));
      set("EditText", find->GetEditText());
      break;
    }
    case soDialogs: set("InitialDir", qobject_cast<QFileDialog*>(o)->directory().absolutePath()); break;
    case soDateTimes: {
      set("DateTime", dateTimeText(qobject_cast<QDateTimeEdit*>(o)->dateTime()));
      auto* picker = qobject_cast<TQorDateTimePicker*>(o);
      if (picker && !picker->DateInitSettings.isEmpty()) {
        std::unique_ptr<QorXmlNode> formula = QorXmlNode::parse(picker->DateInitSettings);
        // A formula that does not parse drops the whole element, the date included, and the
        // guarded caller clears the result flag.
        if (!formula)
          throw StepFailed();
        e->appendChild(std::move(formula));
      }
      break;
    }
    case soPageControlsDock: {
      auto* tabs = qobject_cast<QTabWidget*>(o);
      for (int i = 0; i < tabs->count(); ++i)
        if (isStorableName(tabs->widget(i)->objectName()))
          e->appendElement(tabs->widget(i)->objectName());
      break;
    }
    case soQorDBGrids: {
      QString text;
      // The grid writes to a stream, so its output is collected as text and parsed back into a
      // node. The end element must be written before parsing, or the text is not well formed. A
      // false return from the grid clears the flag, but what it wrote is still stored.
      QXmlStreamWriter writer(&text);
      writer.writeStartElement(e->name());
      if (!dynamic_cast<TStoreFormGridClient*>(o)->PrepareDataForStoreForm(writer, true))
        result = false;
      writer.writeEndElement();
      std::unique_ptr<QorXmlNode> written = QorXmlNode::parse(text);
      if (!written)
        throw StepFailed();
      return written;
    }
    case soQorDBEdits:
    case soQorEdits: e->appendChild(choiceElementForSave(dynamic_cast<TStoreFormChoiceClient*>(o))); break;
    default: return nullptr;
    }
    return e;
  }

  // The document of one kind as text; empty when it holds no element. With
  // OnlyForComp the component's element is merged into the stored document,
  // so that the other components' stored elements stay.
  QString kindText(TSaveOption kind, const QList<StoreFormDetRow>& rows, bool respectOnly = true)
  {
    using namespace Internal::StoreFormParts;
    if (kind == soForm)
      return formText();
    auto root = std::make_unique<QorXmlNode>(rootName(kind));
    const bool merge = respectOnly && q->onlyForComp_;
    if (merge) {
      // The stored document is used as the base only if it parses and has the expected root name;
      // otherwise the merge starts from the empty root made above.
      const StoreFormDetRow* row = rowOfKind(rows, kind);
      std::unique_ptr<QorXmlNode> stored = row ? QorXmlNode::parse(row->info) : nullptr;
      if (stored && stored->name() == root->name())
        root = std::move(stored);
    }
    for (QObject* o : components(kind, respectOnly))
      guarded([&] {
        std::unique_ptr<QorXmlNode> e = elementOf(kind, o);
        if (!e)
          return;
        // Replaces the element in its old position: with A, B, C stored and B saved, B is taken
        // out at index 1 and its successor inserted there, giving the same order. A name not
        // stored yet is appended. The return leaves only this component's step.
        for (int i = 0; merge && i < root->childCount(); ++i) {
          QorXmlNode* existing = root->child(i);
          if (existing->isElement() && existing->name() == e->name()) {
            root->takeChild(existing);
            root->insertChild(i, std::move(e));
            return;
          }
        }
        root->appendChild(std::move(e));
      });
    return root->firstChildElement() ? root->toString() : QString();
  }

  QString formText()
  {
    using namespace Internal::StoreFormParts;
    // A minimised window is restored first, so that the values written below describe the usable
    // form.
    if (owner->isMinimized())
      owner->showNormal();
    QorXmlNode root(rootName(soForm));
    root.setAttribute(QStringLiteral("wsMax"), boolText(owner->isMaximized()));
    root.setAttribute(QStringLiteral("Width"), QString::number(owner->width()));
    root.setAttribute(QStringLiteral("Height"), QString::number(owner->height()));
    const QPoint place = StoredFormPlace(*owner);
    root.setAttribute(QStringLiteral("Left"), QString::number(place.x()));
    root.setAttribute(QStringLiteral("Top"), QString::number(place.y()));
    return root.toString();
  }

  void storeKind(int masterId, TSaveOption kind, const QString& text) const
  {
    if (!StoreFormDetStoreKind(db, masterId, kind, text))
      throw Internal::StoreFormParts::StepFailed();
  }

  void loadPageControlsDock(const QList<StoreFormDetRow>& rows)
  {
    using namespace Internal::StoreFormParts;
    const StoreFormDetRow* row = rowOfKind(rows, soPageControlsDock);
    if (!row || row->info.isEmpty())
      return;
    const std::unique_ptr<QorXmlNode> root = QorXmlNode::parse(row->info);
    if (!root)
      throw StepFailed();
    if (root->name() != rootName(soPageControlsDock))
      return;
    for (const QorXmlNode* e : root->childElements()) {
      auto* tabs = qobject_cast<QTabWidget*>(find(soPageControlsDock, e->name()));
      if (!tabs)
        continue;
      // Controls are appended in stored order, which also restores the order of tabs already in
      // place. With pages B, A and a stored order A, B, moving A to the end changes nothing, then
      // moving B gives A, B.
      for (const QorXmlNode* docked : e->childElements()) {
        QWidget* control = nullptr;
        for (QWidget* w : owner->findChildren<QWidget*>(docked->name()))
          if (ownedByForm(w, owner) && w != tabs) {
            control = w;
            break;
          }
        if (!control)
          continue;
        control->hide();
        // QTabWidget keeps its pages in an inner stacked widget, so the tab widget holding a
        // control is its grandparent. removeTab only takes the page out and does not delete it.
        if (auto* current = qobject_cast<QTabWidget*>(control->parentWidget() ? control->parentWidget()->parentWidget()
                                                                               : nullptr)) {
          const int index = current->indexOf(control);
          if (index >= 0)
            current->removeTab(index);
        }
        tabs->addTab(control, control->windowTitle());
        control->show();
      }
    }
  }
};

TStoreForm::TStoreForm(QWidget* owner)
    : QObject(owner)
    , d_(new Impl{this, owner, {}, {}, {}, true})
{
  if (PackAdoConnection.isValid() && PackAdoConnection.isOpen())
    d_->db = PackAdoConnection;
}

TStoreForm::~TStoreForm()
{
  delete d_;
}

void TStoreForm::SetOnlyForComp(QObject* component)
{
  if (component == onlyForComp_.data())
    return;
  // Passing null lifts the restriction but leaves SaveOptions as last narrowed; a caller that
  // wants the other kinds back sets them itself. A component whose kind comes back as soForm does
  // not change SaveOptions either.
  onlyForComp_ = component;
  if (!component)
    return;
  const TSaveOption kind = Internal::StoreFormParts::kindOfComponent(component);
  if (kind != soForm)
    SaveOptions = TSaveOptions{kind};
}

void TStoreForm::SetScreenProvider(std::function<TStoreFormScreen()> provider)
{
  d_->screen = std::move(provider);
}

TStoreFormScreen TStoreForm::Screen() const
{
  return d_->screen ? d_->screen() : Internal::StoreFormParts::machineScreen(d_->owner);
}

void TStoreForm::SetDefaultFormSettings()
{
  d_->setDefaultFormSettings();
}

bool TStoreForm::Load(int operatorId)
{
  Impl& d = *d_;
  if (!d.owner)
    return false;
  try {
    d.result = true;
    // Read in one host operation: a connection found gone at either step is
    // restored and both run again.
    int masterId = 0;
    QList<StoreFormDetRow> rows;
    // Only database reads happen inside the operation. The controls are touched after it, so a
    // repeated run cannot apply state twice, and both results are assigned afresh on each run.
    RunHostOperation(d.db, [&] {
      masterId = d.masterIdForLoad(operatorId);
      rows = masterId != 0 ? d.detailRows(masterId) : QList<StoreFormDetRow>();
    });
    if (masterId != 0) {
      for (TSaveOption kind : Internal::StoreFormParts::KindOrder) {
        if (!SaveOptions.contains(kind) || (kind == soForm && !d.isForm()))
          continue;
        d.guarded([&] { d.loadKind(kind, rows); });
      }
      if (SaveOptions.contains(soOther) && OnLoad)
        d.guarded([&] {
          if (const StoreFormDetRow* row = Impl::rowOfKind(rows, soOther)) {
            OtherSettings = row->info.split(QRegularExpression(QStringLiteral("\r?\n")), Qt::KeepEmptyParts);
            // Save ends the text with a line break, so splitting leaves one empty piece too many:
            // two lines a and b come back as a, b and an empty string, and the last is removed.
            // Without a stored row OnLoad gets the lines as they were.
            if (!OtherSettings.isEmpty() && OtherSettings.last().isEmpty())
              OtherSettings.removeLast();
          }
          OnLoad(OtherSettings);
        });
    } else {
      // With no master row the form still gets its default placement, but the result is false, so
      // callers cannot take false to mean that the form was left untouched.
      if (SaveOptions.contains(soForm) && d.isForm())
        d.setDefaultFormSettings();
      d.result = false;
    }
    // Runs after partial failures and when no data was found, but not when the host operation
    // itself threw.
    if (AfterLoad)
      AfterLoad(this);
    return d.result;
  } catch (...) {
    return false;
  }
}

bool TStoreForm::Save(int operatorId)
{
  Impl& d = *d_;
  if (!d.owner || !d.savingAllowed())
    return false;
  try {
    // The whole save is one host operation: a connection found gone at any
    // step is restored and the save runs again, finding the rows the first
    // run wrote (the master row by its key, each kind's row by its kind).
    // OnSave gets the lines it got on the first run.
    const QStringList otherBefore = OtherSettings;
    RunHostOperation(d.db, [&] {
      // Reset inside the operation, so a failure in a run that was broken off does not count
      // against the repeated one.
      d.result = true;
      OtherSettings = otherBefore;
      const int masterId = d.masterIdForSave(operatorId);
      // The stored rows are read before anything is written, because kindText merges a single
      // component's element into them.
      const QList<StoreFormDetRow> rows = d.detailRows(masterId);
      for (TSaveOption kind : Internal::StoreFormParts::KindOrder) {
        if (!SaveOptions.contains(kind) || (kind == soForm && !d.isForm()))
          continue;
        d.guardedOnHost([&] { d.storeKind(masterId, kind, d.kindText(kind, rows)); });
      }
      if (SaveOptions.contains(soOther) && OnSave)
        d.guardedOnHost([&] {
          OnSave(OtherSettings);
          // Each line gets its own break, so a list holding one empty line is stored as a single
          // break and stays distinct from an empty list, which is stored as empty text.
          const QString text = OtherSettings.isEmpty() ? QString() : OtherSettings.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
          d.storeKind(masterId, soOther, text);
        });
    });
    // Placed outside the operation so that it runs once however often the save was repeated, and
    // also when a single kind failed.
    if (AfterSave)
      AfterSave(this);
    return d.result;
  } catch (...) {
    return false;
  }
}

namespace Internal::StoreFormImpl {

// The text and memo forms keep their size and position per operator: a store
// "StoreForm1" with the kind soForm, made when the form's state is loaded.
const bool smallFormsRegistered = [] {
  // The hook is installed while this unit's static objects are initialised. One store per form is
  // reused, because the flags its Load reads decide whether its later Save may write. The form is
  // its parent and deletes it.
  SetSmallFormStateHook([](QWidget* form, bool save) {
    // Without the packet database (before log-in) there is nothing to keep.
    if (!PackAdoConnection.isValid() || !PackAdoConnection.isOpen())
      return;
    auto* store = form->findChild<TStoreForm*>(QStringLiteral("StoreForm1"), Qt::FindDirectChildrenOnly);
    if (!store) {
      store = new TStoreForm(form);
      store->setObjectName(QStringLiteral("StoreForm1"));
      store->SaveOptions = {soForm};
    }
    if (save)
      store->Save(OperatorID);
    else
      store->Load(OperatorID);
  });
  return true;
}();

} // namespace Internal::StoreFormImpl

QString StoreFormClassName(const QObject* form)
{
  if (!form)
    return QString();
  const QVariant declared = form->property("FormClassName");
  if (declared.isValid() && !declared.toString().isEmpty())
    return declared.toString();
  // typeid on the dereferenced pointer gives the object's actual class, while metaObject would
  // name the nearest base that has Q_OBJECT. The demangled buffer comes from malloc and is
  // released with free; if demangling fails, the meta-object's name is used.
  const char* mangled = typeid(*form).name();
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
  QString own = status == 0 && name ? QString::fromLatin1(name.get()) : QString::fromLatin1(form->metaObject()->className());
  // The store keeps 50 characters: a longer name keeps its end, where the
  // class's own name is (an unnamed namespace says nothing and goes first).
  own.remove(QStringLiteral("(anonymous namespace)::"));
  // The unnamed-namespace text has to go before the cut so that it uses up none of the 50
  // characters. A name of 60 characters loses its first 10.
  return own.size() > 50 ? own.right(50) : own;
}

bool TStoreForm::LoadDock(int operatorId)
{
  Impl& d = *d_;
  if (!d.isForm())
    return false;
  try {
    // Read in one host operation, as Load reads.
    int masterId = 0;
    QList<StoreFormDetRow> detailRows;
    std::optional<QList<StoreFormDockRow>> rows;
    RunHostOperation(d.db, [&] {
      masterId = d.masterIdForLoad(operatorId);
      if (masterId != 0 && SaveOptions.contains(soPageControlsDock))
        detailRows = d.detailRows(masterId);
      if (masterId != 0 && SaveOptions.contains(soQorDockPanels)) {
        rows = OpSetSelectStoreFormDock(d.db, masterId);
        // Only a lost connection throws here. If the query failed for another reason, rows stays
        // without a value, and the page controls are still restored before the method returns
        // false.
        if (!rows && HostConnectionLost(d.db))
          throw Internal::StoreFormParts::StepFailed();
      }
    });
    if (masterId == 0)
      return false;
    if (SaveOptions.contains(soPageControlsDock))
      d.loadPageControlsDock(detailRows);
    if (SaveOptions.contains(soQorDockPanels)) {
      if (!rows)
        return false;
      // The forms the owner owns are shown first, so their docked windows
      // take part in the layout.
      for (QObject* child : d.owner->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        // Forms only: dialogs (file choosers and the like) are shown when asked.
        if (w && w->windowType() == Qt::Window && !qobject_cast<QDialog*>(w) && !w->isVisible())
          w->show();
      }
      bool loaded = true;
      for (QObject* o : d.components(soQorDockPanels, false)) {
        auto* panel = qobject_cast<TQorDockPanel*>(o);
        for (const StoreFormDockRow& row : *rows)
          if (row.qorDockPanelName == panel->objectName()) {
            // LoadFromStream stands on the left of the && so that it is called even after an
            // earlier panel failed. A panel without a row of its own keeps its layout.
            loaded = panel->DockManager()->LoadFromStream(row.info) && loaded;
            panel->DockManager()->ResetBounds();
            break;
          }
      }
      if (!loaded)
        return false;
    }
    return true;
  } catch (...) {
    return false;
  }
}

bool TStoreForm::SaveDock(int operatorId)
{
  Impl& d = *d_;
  if (!d.isForm() || !d.savingAllowed())
    return false;
  try {
    // One host operation, as Save: run again whole after a restored connection.
    bool saved = true;
    RunHostOperation(d.db, [&] {
      saved = true;
      const int masterId = d.masterIdForSave(operatorId);
      // A pending text is written even if SaveOptions leaves out this kind. Without one, the
      // document is built from the tab widgets as they are now.
      if (SaveOptions.contains(soPageControlsDock) || !d.pendingDockText.isEmpty()) {
        const QString text = d.pendingDockText.isEmpty()
                                 ? d.kindText(soPageControlsDock, d.detailRows(masterId), false)
                                 : d.pendingDockText;
        d.storeKind(masterId, soPageControlsDock, text);
      }
      if (SaveOptions.contains(soQorDockPanels))
        for (QObject* o : d.components(soQorDockPanels, false)) {
          auto* panel = qobject_cast<TQorDockPanel*>(o);
          // The first panel that cannot be stored ends the step, and the panels after it are not
          // written. A lost connection throws so that the operation runs again; any other failure
          // just returns false.
          if (!StoreFormDockStorePanel(d.db, masterId, panel->objectName(), panel->DockManager()->SaveToStream())) {
            if (HostConnectionLost(d.db))
              throw Internal::StoreFormParts::StepFailed();
            saved = false;
            return;
          }
        }
    });
    return saved;
  } catch (...) {
    return false;
  }
}

void TStoreForm::InitializePageControlsDockSettingsTemp()
{
  try {
    // No stored rows are needed, since respectOnly is false and nothing is merged. If this throws,
    // the text is cleared, and SaveDock goes back to reading the controls.
    d_->pendingDockText = d_->kindText(soPageControlsDock, {}, false);
  } catch (...) {
    d_->pendingDockText.clear();
  }
}
