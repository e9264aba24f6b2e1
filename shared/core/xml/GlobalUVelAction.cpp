/*
 * Runs a list of actions given as XML, in two stages with separate error messages. The first
 * parses the text and checks the root name; the second looks up a handler for each child and calls
 * it. Exceptions do not leave either stage when they derive from std::exception: they are shown
 * and become a false result.
 */
#include "GlobalUVelAction.h"

#include "ActionListU.h"
#include "GlobalUMessages.h"
#include "QorException.h"
#include "QorXmlNode.h"

#include <memory>

namespace Internal::GlobalUVelActionImpl {

// Takes the message from an EQorException directly; for other exceptions what() is read as UTF-8.
QString messageOf(const std::exception& e)
{
  const auto* qe = dynamic_cast<const EQorException*>(&e);
  return qe ? qe->message() : QString::fromUtf8(e.what());
}

} // namespace Internal::GlobalUVelActionImpl

bool ExecuteVelAction(const QString& text)
{
  using Internal::GlobalUVelActionImpl::messageOf;
  // Declared outside the first try because the second stage still walks this tree.
  std::unique_ptr<QorXmlNode> root;
  try {
    if (text.isEmpty()) {
      throw EQorException(QStringLiteral("Липсва описание на настройките!"));
    }
    QString error;
    root = QorXmlNode::parse(text, &error);
    if (!root) {
      // A document without a root element is a parse failure as well.
      throw EQorException(error.isEmpty() ? QStringLiteral("Невалиден XML") : error);
    }
    if (root->name() != QLatin1String("VelAction")) {
      throw EQorException(QStringLiteral("Описанието на настройките е некоректно! Липсва главен възел \"VelAction\"!"));
    }
  } catch (const EAbortQor&) {
    return false;
  } catch (const std::exception& e) {
    ShowErrorMsg(QStringLiteral("Възникнала е грешка при зареждане на описание на настройки\r\nза извикване на "
                                "функционалност от Velmira(i)!"),
                 messageOf(e));
    return false;
  }

  bool running = true;
  try {
    for (int i = 0; i < root->childCount(); ++i) {
      const QorXmlNode* action = root->child(i);
      const int actionID = ActionIDOf(action);
      // Looked up even after a handler has returned false, so an unknown ActionID later in the
      // list is still reported.
      const TVelActionHandler handler = VelActionHandler(actionID);
      if (!handler) {
        throw EQorException(QStringLiteral("Не е открита функционалност с ActionID = ") + QString::number(actionID) +
                            QLatin1Char('!'));
      }
      if (running) {
        running = handler(action);
      }
    }
  } catch (const EAbortQor&) {
    // Handlers that ran before the abort are not undone.
    return false;
  } catch (const std::exception& e) {
    ShowErrorMsg(QStringLiteral("Възникнала е грешка при изпълнение на функционалност!"), messageOf(e));
    return false;
  }
  return running;
}
