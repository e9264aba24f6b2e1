// The Info texts of the form-state store: one per kind of control, built
// from the owner form's controls and applied back to them.
#include "FindFirstNextAdv.h"
#include "LegacyStoreForm.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QRadioButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <map>

namespace Legacy {

// ---- TRadioGroup ----

TRadioGroup::TRadioGroup(QWidget* parent) : QGroupBox(parent), group_(new QButtonGroup(this))
{
  // The layout becomes the box's own through its parent argument; SetItems reaches it again as
  // layout().
  new QVBoxLayout(this);
  // idClicked comes from a click, not from setChecked, so an index set by SetItemIndex does not
  // raise itemIndexChanged.
  connect(group_, &QButtonGroup::idClicked, this, &TRadioGroup::itemIndexChanged);
}

// Replaces the buttons and numbers them from 0, so that a button's id in the group is its item
// index. Afterwards no button is checked and ItemIndex gives -1.
void TRadioGroup::SetItems(const QStringList& items)
{
  // buttons() returns a list of its own, so removing and deleting inside the loop does not disturb
  // the iteration.
  for (QAbstractButton* b : group_->buttons()) {
    group_->removeButton(b);
    delete b;
  }
  for (int i = 0; i < items.size(); ++i) {
    auto* rb = new QRadioButton(items[i], this);
    group_->addButton(rb, i);
    layout()->addWidget(rb);
  }
}

int TRadioGroup::ItemIndex() const { return group_->checkedId(); }

// An index that has a button checks it; any other, such as -1, clears the choice.
void TRadioGroup::SetItemIndex(int index)
{
  if (QAbstractButton* b = group_->button(index)) {
    b->setChecked(true);
  } else if (QAbstractButton* checked = group_->checkedButton()) {
    // An exclusive group refuses to uncheck its checked button, so exclusivity is lifted for this
    // one step and then put back.
    group_->setExclusive(false);
    checked->setChecked(false);
    group_->setExclusive(true);
  }
}

QRadioButton* TRadioGroup::Item(int index) const { return qobject_cast<QRadioButton*>(group_->button(index)); }

int TRadioGroup::ItemCount() const { return int(group_->buttons().size()); }

} // namespace Legacy

namespace Internal::LegacyStoreFormKinds {

const char* const DateFormat = "dd.MM.yyyy";
const char* const TimeFormat = "HH:mm:ss";

// Entries of an Info text: separated by ";" (and "\r" for the kinds that add it).
QStringList entries(const QString& info)
{
  QStringList out;
  for (QString e : info.split(QLatin1Char(';'))) {
    // Splitting at ";" leaves a "\r" that followed it at the head of the next entry: "A:1;\rB:0;"
    // gives "A:1" and "B:0". The empty piece after the last ";" is dropped below.
    while (e.startsWith(QLatin1Char('\r')) || e.startsWith(QLatin1Char('\n'))) {
      e.remove(0, 1);
    }
    if (!e.isEmpty()) {
      out.append(e);
    }
  }
  return out;
}

// Entries whose values may themselves hold ";" (texts, folders): separated by ";\r".
QStringList lineEntries(const QString& info)
{
  QStringList out;
  // A lone ";" does not end an entry here: "D1:/a;b;\rD2:/c;\r" gives "D1:/a;b" and "D2:/c".
  for (QString e : info.split(QStringLiteral(";\r"))) {
    if (e.startsWith(QLatin1Char('\n'))) {
      e.remove(0, 1);
    }
    if (!e.isEmpty()) {
      // An entry closed by ";" with no "\r" after it still carries that ";", which is cut off
      // here.
      out.append(e.endsWith(QLatin1Char(';')) ? e.chopped(1) : e);
    }
  }
  return out;
}

// name ":" value, split at the first ":".
QPair<QString, QString> nameValue(const QString& entry)
{
  // A time has colons of its own, so only the first one counts: "T1:14:05:00" gives "T1" and
  // "14:05:00". Radio button entries are a bare name and get an empty value.
  const qsizetype c = entry.indexOf(QLatin1Char(':'));
  if (c < 0) {
    return {entry, QString()};
  }
  return {entry.left(c), entry.mid(c + 1)};
}

} // namespace Internal::LegacyStoreFormKinds

namespace Legacy {

// An Info text finds a control by its object name, so unnamed controls are left out. The window()
// test drops controls that belong to another window parented to the form. Without a form the list
// is empty.
template <class T>
QList<T*> TStoreForm::formControls() const
{
  QList<T*> out;
  QWidget* f = form();
  if (!f) {
    return out;
  }
  const auto all = f->findChildren<T*>();
  for (T* w : all) {
    if (!w->objectName().isEmpty() && w->window() == f) {
      out.append(w);
    }
  }
  return out;
}

// The separators written here must match what ApplyInfo splits at for the same kind. The text is
// empty without a form, for soForm, and when no control qualifies.
QString TStoreForm::BuildInfo(TSaveOption kind) const
{
  using namespace Internal::LegacyStoreFormKinds;
  QString info;
  if (!form()) {
    return info;
  }
  switch (kind) {
  case soForm: break;
  case soSplitters:
    // The splitter needs no name of its own, because the entries name its panes; so formControls,
    // which asks for a name, is not used.
    for (QSplitter* sp : form()->findChildren<QSplitter*>()) {
      if (sp->window() != form()) {
        continue;
      }
      for (int i = 0; i < sp->count(); ++i) {
        QWidget* w = sp->widget(i);
        // A hidden pane keeps the size it had on the screen; one never shown
        // is left out, so that it opens at its designed size.
        const QSize size = PaneSize(w);
        if (!w->objectName().isEmpty() && size.isValid()) {
          // Both measures are written and ApplyInfo picks one by the orientation: a pane Left of
          // 200 by 500 gives "Left:200:500;".
          info += w->objectName() + QLatin1Char(':') + QString::number(size.width()) + QLatin1Char(':')
                  + QString::number(size.height()) + QLatin1Char(';');
        }
      }
    }
    break;
  case soFields:
    for (QWidget* w : formControls<QWidget>()) {
      // A grid is known by the interface it implements, not by a widget class, so each named
      // widget of the form is tried.
      auto* grid = dynamic_cast<IStoreFormGrid*>(w);
      if (!grid) {
        continue;
      }
      info += w->objectName() + QLatin1Char('-');
      for (const TStoredColumn& c : grid->StoredColumns()) {
        // A grid G1 with one column gives "G1-NAME:120/0/c1/c2,;". The comma after the last column
        // stays, and ApplyInfo skips the empty part behind it.
        info += c.FieldName + QLatin1Char(':') + QString::number(c.Width) + QLatin1Char('/')
                + QString::number(c.ButtonStyle) + QLatin1Char('/') + c.Color + QLatin1Char('/') + c.FontColor
                + QLatin1Char(',');
      }
      info += QLatin1Char(';');
    }
    break;
  case soCheckBoxses:
    for (QCheckBox* cb : formControls<QCheckBox>()) {
      info += cb->objectName() + (cb->isChecked() ? QStringLiteral(":1;") : QStringLiteral(":0;"));
    }
    break;
  case soRadioGroups:
    for (TRadioGroup* rg : formControls<TRadioGroup>()) {
      info += rg->objectName() + QLatin1Char(':') + QString::number(rg->ItemIndex()) + QLatin1Char(';');
    }
    break;
  case soRadioButtons:
    for (QRadioButton* rb : formControls<QRadioButton>()) {
      // Only checked buttons are written, by name alone; checking them again on loading lets
      // exclusivity clear their neighbours.
      if (rb->isChecked()) {
        info += rb->objectName() + QLatin1Char(';');
      }
    }
    break;
  case soPageControls:
    for (QTabWidget* pc : formControls<QTabWidget>()) {
      info += pc->objectName() + QLatin1Char(':') + QString::number(pc->currentIndex()) + QLatin1Char(';');
    }
    break;
  case soDateTime:
    for (QDateTimeEdit* dt : formControls<QDateTimeEdit>()) {
      // QTimeEdit is itself a QDateTimeEdit, so the cast tells them apart: a time edit stores its
      // time only, the others their date only.
      const QString text = qobject_cast<QTimeEdit*>(dt) ? dt->time().toString(QLatin1String(TimeFormat))
                                                        : dt->date().toString(QLatin1String(DateFormat));
      info += dt->objectName() + QLatin1Char(':') + text + QStringLiteral(";\r");
    }
    break;
  case soComboBox:
    for (QComboBox* cb : formControls<QComboBox>()) {
      info += cb->objectName() + QLatin1Char(':') + QString::number(cb->currentIndex()) + QStringLiteral(";\r");
    }
    break;
  case soFindFirstNextAdv:
    for (TFindFirstNextAdv* fb : formControls<TFindFirstNextAdv>()) {
      // The text goes last because it may hold spaces: "F1:1 0 2 two words;\r" is case sensitive,
      // kinds 0 and 2, text "two words".
      info += fb->objectName() + QLatin1Char(':') + (fb->CaseSensitive() ? QLatin1Char('1') : QLatin1Char('0'))
              + QLatin1Char(' ') + QString::number(int(fb->KindFind())) + QLatin1Char(' ')
              + QString::number(int(fb->StringKindFind())) + QLatin1Char(' ') + fb->Edit()->text()
              + QStringLiteral(";\r");
    }
    break;
  case soDialogs: {
    QWidget* f = form();
    // A file dialog is a window of its own, so the window test in formControls would drop it; the
    // search is made directly.
    const auto dialogs = f ? f->findChildren<QFileDialog*>() : QList<QFileDialog*>();
    for (QFileDialog* d : dialogs) {
      if (!d->objectName().isEmpty()) {
        info += d->objectName() + QLatin1Char(':') + d->directory().absolutePath() + QStringLiteral(";\r");
      }
    }
    break;
  }
  }
  return info;
}

// False means that there is no form, or that a grid is missing or refuses its columns; what was
// applied before that stays. For the other kinds, entries that match nothing are skipped and the
// result is true.
bool TStoreForm::ApplyInfo(TSaveOption kind, const QString& info)
{
  using namespace Internal::LegacyStoreFormKinds;
  QWidget* f = form();
  if (!f) {
    return false;
  }
  // Keeps to the window rule of formControls; among equal names the first one in this window is
  // taken.
  auto named = [f](const QString& name) -> QWidget* {
    const auto found = f->findChildren<QWidget*>(name);
    for (QWidget* w : found) {
      if (w->window() == f) {
        return w;
      }
    }
    return nullptr;
  };
  // The kinds that BuildInfo ends with ";\r"; the two lists must agree, or values holding ";"
  // would be cut.
  const bool lines = kind == soDateTime || kind == soComboBox || kind == soFindFirstNextAdv || kind == soDialogs;
  if (kind == soSplitters) {
    // setSizes takes the sizes of all panes at once, so the entries are gathered per splitter and
    // applied after the loop.
    std::map<QSplitter*, QList<int>> sizes;
    for (const QString& e : entries(info)) {
      const QStringList parts = e.split(QLatin1Char(':'));
      QWidget* w = parts.size() == 3 ? named(parts[0]) : nullptr;
      auto* sp = w ? qobject_cast<QSplitter*>(w->parentWidget()) : nullptr;
      bool okW = false;
      bool okH = false;
      const int width = parts.value(1).toInt(&okW);
      const int height = parts.value(2).toInt(&okH);
      if (!sp || !okW || !okH) {
        continue;
      }
      // A hidden pane given no room would stay invisible when it is shown.
      if (w->isHidden() && (sp->orientation() == Qt::Horizontal ? width : height) <= 0) {
        continue;
      }
      auto it = sizes.find(sp);
      if (it == sizes.end()) {
        // A hidden pane reads as 0: it keeps the size it had on the screen
        // (else its size hint), so that setSizes does not squeeze it to
        // nothing for the time it is shown again.
        QList<int> current = sp->sizes();
        for (int i = 0; i < sp->count() && i < current.size(); ++i) {
          QWidget* pane = sp->widget(i);
          if (pane->isHidden() && current[i] <= 0) {
            QSize kept = PaneSize(pane);
            if (!kept.isValid() || kept.isEmpty()) {
              kept = pane->sizeHint();
            }
            // A widget without a layout may hint -1, so the size is raised to at least 1.
            current[i] = std::max(1, sp->orientation() == Qt::Horizontal ? kept.width() : kept.height());
          }
        }
        it = sizes.emplace(sp, current).first;
      }
      // Only the named pane changes: {300, 500} in a horizontal splitter with "Left:200:500" for
      // its first pane becomes {200, 500}.
      it->second[sp->indexOf(w)] = sp->orientation() == Qt::Horizontal ? width : height;
    }
    for (auto& [sp, list] : sizes) {
      sp->setSizes(list);
    }
    return true;
  }
  if (kind == soFields) {
    for (const QString& e : entries(info)) {
      const qsizetype dash = e.indexOf(QLatin1Char('-'));
      // Without a dash left(-1) gives the whole entry; the test below rejects that case whatever
      // the lookup found.
      auto* grid = dynamic_cast<IStoreFormGrid*>(named(e.left(dash)));
      if (dash < 0 || !grid) {
        return false; // a stored grid that is missing ends the loading
      }
      QList<TStoredColumn> columns;
      for (const QString& col : e.mid(dash + 1).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const auto [field, rest] = nameValue(col);
        const QStringList v = rest.split(QLatin1Char('/'));
        TStoredColumn c;
        c.FieldName = field;
        // value() gives an empty string for a missing part, so "NAME:120" means width 120, button
        // style 0 and empty colours.
        c.Width = v.value(0).toInt();
        c.ButtonStyle = v.value(1).toInt();
        c.Color = v.value(2);
        c.FontColor = v.value(3);
        columns.append(c);
      }
      if (!grid->RestoreColumns(columns, AddAllVisibleFields)) {
        return false;
      }
    }
    return true;
  }
  for (const QString& e : lines ? lineEntries(info) : entries(info)) {
    const auto [name, value] = nameValue(e);
    QWidget* w = kind == soDialogs ? f->findChild<QFileDialog*>(name) : named(name);
    if (!w) {
      continue;
    }
    bool ok = false;
    const int number = value.toInt(&ok);
    switch (kind) {
    case soCheckBoxses:
      if (auto* cb = qobject_cast<QCheckBox*>(w)) {
        // Anything but "0" checks the box, an empty value too.
        cb->setChecked(value != QLatin1String("0"));
      }
      break;
    case soRadioGroups:
      if (auto* rg = qobject_cast<TRadioGroup*>(w); rg && ok) {
        // A stored -1 goes through as well and clears the group.
        rg->SetItemIndex(number);
      }
      break;
    case soRadioButtons:
      if (auto* rb = qobject_cast<QRadioButton*>(w)) {
        rb->setChecked(true);
      }
      break;
    case soPageControls:
      // A page that no longer exists leaves the current one as it is.
      if (auto* pc = qobject_cast<QTabWidget*>(w); pc && ok && number >= 0 && number < pc->count()) {
        pc->setCurrentIndex(number);
      }
      break;
    case soDateTime:
      // The time edit must be tried first, since the cast to QDateTimeEdit would match it too.
      if (auto* te = qobject_cast<QTimeEdit*>(w)) {
        const QTime t = QTime::fromString(value, QLatin1String(TimeFormat));
        if (t.isValid()) {
          te->setTime(t);
        }
      } else if (auto* de = qobject_cast<QDateTimeEdit*>(w)) {
        const QDate d = QDate::fromString(value, QLatin1String(DateFormat));
        if (d.isValid()) {
          de->setDate(d);
        }
      }
      break;
    case soComboBox:
      // -1 is a valid state, no selection; an index past the end is ignored so that a shorter list
      // keeps its current choice.
      if (auto* cb = qobject_cast<QComboBox*>(w); cb && ok && number >= -1 && number < cb->count()) {
        cb->setCurrentIndex(number);
      }
      break;
    case soFindFirstNextAdv:
      if (auto* fb = qobject_cast<TFindFirstNextAdv*>(w)) {
        const QStringList p = value.split(QLatin1Char(' '));
        if (p.size() < 3) {
          break;
        }
        fb->SetCaseSensitive(p[0] == QLatin1String("1"));
        const int k = p[1].toInt();
        const int s = p[2].toInt();
        // A number outside the enumeration leaves the present setting untouched.
        if (k >= kfInCol && k <= kfField) {
          fb->SetKindFind(TKindFind(k));
        }
        if (s >= skfContain && s <= skfFinish) {
          fb->SetStringKindFind(TStringKindFind(s));
        }
        // Everything from the fourth field on, with its spaces, is the search text.
        fb->Edit()->setText(value.section(QLatin1Char(' '), 3));
      }
      break;
    case soDialogs:
      // A folder that has since gone is not set.
      if (auto* d = qobject_cast<QFileDialog*>(w); d && QDir(value).exists()) {
        d->setDirectory(value);
      }
      break;
    default: break;
    }
  }
  return true;
}

} // namespace Legacy
