#pragma once
// A small ini file of sections and Name=Value keys, matched without regard
// to letter case as the old private profile files were. Keys are written as
// they are (no escaping), other sections and keys are kept.

#include <QList>
#include <QPair>
#include <QString>

namespace Legacy {

class TStoreIniFile {
public:
  explicit TStoreIniFile(const QString& path);
  int ReadInteger(const QString& section, const QString& key, int defaultValue) const;
  void WriteInteger(const QString& section, const QString& key, int value);
  void DeleteKey(const QString& section, const QString& key);
  bool Save() const;

private:
  struct Section {
    QString name;
    QList<QPair<QString, QString>> keys;
  };
  Section* find(const QString& section);
  const Section* find(const QString& section) const;

  QString path_;
  QList<Section> sections_;
};

} // namespace Legacy
