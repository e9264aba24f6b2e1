/*
 * Keeps entries in one list and finds them by scanning from the front. SetValue, GetValue and
 * GetValueWithDefault all rely on IndexOfKey, so with duplicate keys they reach the first entry
 * and leave the later ones alone.
 */
#include "GlobalUVariantList.h"

namespace Internal::GlobalUVariantList {

QChar asciiUpper(QChar ch)
{
  // Lower and upper case lie 32 apart in ASCII: 'a' is 97 and 'A' is 65. Other characters pass
  // unchanged.
  return ch >= QLatin1Char('a') && ch <= QLatin1Char('z') ? QChar(ch.unicode() - 32) : ch;
}

bool sameKey(const QString& a, const QString& b)
{
  if (a.size() != b.size())
    return false;
  for (qsizetype i = 0; i < a.size(); ++i)
    if (asciiUpper(a.at(i)) != asciiUpper(b.at(i)))
      return false;
  return true;
}

} // namespace Internal::GlobalUVariantList

int TVariantList::Add(const QString& key, const QVariant& value)
{
  items_.append(TVariantItem{key, value});
  return GetCount() - 1;
}

void TVariantList::Put(int index, const QString& key, const QVariant& value)
{
  if (index >= 0 && index < GetCount())
    items_[index] = TVariantItem{key, value};
}

void TVariantList::SetValue(const QString& key, const QVariant& value)
{
  const int index = IndexOfKey(key);
  if (index >= 0)
    Put(index, key, value);
  else
    Add(key, value);
}

QVariant TVariantList::GetValue(const QString& key) const
{
  const int index = IndexOfKey(key);
  return index >= 0 ? items_.at(index).value : QVariant();
}

QVariant TVariantList::GetValueWithDefault(const QString& key, const QVariant& defaultValue) const
{
  const QVariant value = GetValue(key);
  // A missing key and a stored Null look the same here; KeyExist tells them apart.
  return !value.isValid() || value.isNull() ? defaultValue : value;
}

int TVariantList::IndexOfKey(const QString& key) const
{
  for (int i = 0; i < GetCount(); ++i)
    if (Internal::GlobalUVariantList::sameKey(items_.at(i).key, key))
      return i;
  return -1;
}

QString TVariantList::GetKey(int index) const
{
  return index >= 0 && index < GetCount() ? items_.at(index).key : QString();
}

TVariantItem TVariantList::GetItem(int index) const
{
  return index >= 0 && index < GetCount() ? items_.at(index) : TVariantItem{};
}
