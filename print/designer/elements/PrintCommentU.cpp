/*
 * Edits a comment as plain text and converts it to and from its stored form. LoadFromComment
 * strips the marks and CommentText puts them back, so an unchanged one-line text comes back as it
 * was. CommentCaption works on the bare text, without marks.
 */
#include "PrintCommentU.h"

#include "TemplateDialogParts.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

TPrintComment::TPrintComment(QWidget* parent, bool editing) : QDialog(parent)
{
  setObjectName(QStringLiteral("PrintComment"));
  setWindowTitle(editing ? QStringLiteral("Редакция на коментар") : QStringLiteral("Добавяне на коментар"));
  Memo = new QPlainTextEdit(this);
  Memo->setObjectName(QStringLiteral("Memo"));
  Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
  Memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  chbWordWrap = new QCheckBox(QStringLiteral("WordWrap"), this);
  chbWordWrap->setObjectName(QStringLiteral("chbWordWrap"));
  // A wrapped text fits the width, so the horizontal bar goes with the wrapping and returns
  // without it.
  connect(chbWordWrap, &QCheckBox::toggled, this, [this](bool on) {
    Memo->setLineWrapMode(on ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    Memo->setHorizontalScrollBarPolicy(on ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
  });
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Коментар"), this));
  layout->addWidget(Memo, 1);
  layout->addWidget(chbWordWrap);
  layout->addLayout(TemplateDialogParts::NewAddCancelRow(this, btnAdd, btnCancel, false));
  if (editing)
    btnAdd->setText(QStringLiteral("Промени"));
  resize(420, 300);
}

void TPrintComment::LoadFromComment(const QString& stored)
{
  // The 7 is the length of both marks: "<!--abc-->" has 10 characters, so 3 are taken from
  // position 4, "abc". Anything shorter than 7 gives an empty memo.
  Memo->setPlainText(stored.size() >= 7 ? stored.mid(4, stored.size() - 7) : QString());
}

QString TPrintComment::CommentText() const
{
  return QStringLiteral("<!--") + Memo->toPlainText() + QStringLiteral("-->");
}

QString CommentCaption(const QString& text)
{
  // Cuts at the first \r or \n, so "a\r\nb" gives "a", and a text that begins with a line break
  // gives the fallback.
  const QString first = text.section(QRegularExpression(QStringLiteral("[\\r\\n]")), 0, 0);
  return first.isEmpty() ? QStringLiteral("Коментар") : first;
}
