#include "LegacyStoreFormIni.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>

namespace Legacy {

TStoreIniFile::TStoreIniFile(const QString& path) : path_(path)
{
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
    return;
  }
  QTextStream in(&f);
  Section* current = nullptr;
  while (!in.atEnd()) {
    const QString line = in.readLine().trimmed();
    if (line.isEmpty() || line.startsWith(QLatin1Char(';'))) {
      continue;
    }
    if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
      const QString name = line.mid(1, line.size() - 2).trimmed();
      current = find(name);
      if (!current) {
        sections_.append(Section{name, {}});
        current = &sections_.last();
      }
      continue;
    }
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (current && eq > 0) {
      current->keys.append({line.left(eq).trimmed(), line.mid(eq + 1).trimmed()});
    }
  }
}

TStoreIniFile::Section* TStoreIniFile::find(const QString& section)
{
  for (Section& s : sections_) {
    if (s.name.compare(section, Qt::CaseInsensitive) == 0) {
      return &s;
    }
  }
  return nullptr;
}

const TStoreIniFile::Section* TStoreIniFile::find(const QString& section) const
{
  return const_cast<TStoreIniFile*>(this)->find(section);
}

int TStoreIniFile::ReadInteger(const QString& section, const QString& key, int defaultValue) const
{
  if (const Section* s = find(section)) {
    for (const auto& kv : s->keys) {
      if (kv.first.compare(key, Qt::CaseInsensitive) == 0) {
        bool ok = false;
        const int v = kv.second.toInt(&ok);
        return ok ? v : defaultValue;
      }
    }
  }
  return defaultValue;
}

void TStoreIniFile::WriteInteger(const QString& section, const QString& key, int value)
{
  Section* s = find(section);
  if (!s) {
    sections_.append(Section{section, {}});
    s = &sections_.last();
  }
  for (auto& kv : s->keys) {
    if (kv.first.compare(key, Qt::CaseInsensitive) == 0) {
      kv.second = QString::number(value);
      return;
    }
  }
  s->keys.append({key, QString::number(value)});
}

void TStoreIniFile::DeleteKey(const QString& section, const QString& key)
{
  if (Section* s = find(section)) {
    s->keys.removeIf([&](const QPair<QString, QString>& kv) { return kv.first.compare(key, Qt::CaseInsensitive) == 0; });
  }
}

bool TStoreIniFile::Save() const
{
  QDir().mkpath(QFileInfo(path_).absolutePath());
  QSaveFile f(path_);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Text)) {
    return false;
  }
  QTextStream out(&f);
  for (const Section& s : sections_) {
    out << '[' << s.name << "]\n";
    for (const auto& kv : s.keys) {
      out << kv.first << '=' << kv.second << '\n';
    }
    out << '\n';
  }
  out.flush();
  return f.commit();
}

} // namespace Legacy
