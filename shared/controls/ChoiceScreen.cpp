/*
 * Nothing is cached: each query asks the one stored callable, or failing that the screen, so a
 * replaced provider takes effect at the next call.
 */
#include "ChoiceScreen.h"

#include <QGuiApplication>
#include <QScreen>

#include <utility>

namespace Internal::ChoiceScreenImpl {

std::function<QRect()>& provider()
{
  // Built on first use, so setting a provider during another unit's static initialisation works.
  static std::function<QRect()> p;
  return p;
}

} // namespace Internal::ChoiceScreenImpl

namespace ChoiceScreen {

QRect DesktopRect()
{
  if (const auto& p = Internal::ChoiceScreenImpl::provider())
    return p();
  if (QScreen* s = QGuiApplication::primaryScreen())
    return s->availableGeometry();
  // Reached when Qt reports no primary screen, so callers still get a non-empty rectangle.
  return QRect(0, 0, 1024, 768);
}

void SetDesktopRectProvider(std::function<QRect()> provider)
{
  Internal::ChoiceScreenImpl::provider() = std::move(provider);
}

} // namespace ChoiceScreen
