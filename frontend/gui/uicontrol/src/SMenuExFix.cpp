/*
 * Loads a menu tree from an XML resource and runs it as a modal popup. TrackPopupMenu shows the
 * root, spins a local QEventLoop until the root emits closed, and returns the chosen id. The run's
 * state (owner, scale, chosen id and exit flag) lives in one process-wide SMenuExRunData that
 * nested runs share and count by reference. Choose writes the id into that run and hides the
 * outermost menu, and EndMenu cancels from inside a handler by queueing a hide.
 */
#include "uicontrol/SMenuExFix.h"

#include <QApplication>
#include <QCursor>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <pugixml.hpp>

#include "uicontrol/Scale.h"
#include "uicontrol/UiResources.h"

namespace texavo {
namespace {

Q_LOGGING_CATEGORY(lcMenu, "texavo.menu")

SMenuExRunData* g_run = nullptr;
// Holds the root being tracked now; it becomes null if that root is deleted.
QPointer<SMenuExRootFix> g_trackedRoot;

// Lets the owner see where the mouse is now that the menu is gone.
void PostMouseMove(QWidget* owner) {
  if (owner == nullptr) return;
  const QPointF global = QCursor::pos();
  QCoreApplication::postEvent(
      owner, new QMouseEvent(QEvent::MouseMove, owner->mapFromGlobal(global), global, Qt::NoButton,
                             Qt::NoButton, Qt::NoModifier));
}

}  // namespace

SMenuExFix::SMenuExFix() = default;

// Deletes the loaded menu tree with its items and submenus.
SMenuExFix::~SMenuExFix() { delete root_.data(); }

bool SMenuExFix::LoadMenu(const QString& resourceId, QWidget* owner) {
  // A second load on the same object fails while a root is held.
  if (root_) return false;
  QByteArray xml;
  if (!LoadResource(resourceId, QStringLiteral("SMENUEX"), &xml)) {
    qCWarning(lcMenu) << "no menu resource" << resourceId;
    return false;
  }
  pugi::xml_document doc;
  if (!doc.load_buffer(xml.constData(), static_cast<size_t>(xml.size()))) {
    qCWarning(lcMenu) << "menu resource" << resourceId << "does not parse";
    return false;
  }
  const pugi::xml_node node = doc.document_element();
  const std::string rootName = node.name();
  // The document element must be menuRootFix or menuItemFix.
  if (rootName != "menuRootFix" && rootName != "menuItemFix") {
    qCWarning(lcMenu) << "menu resource" << resourceId << "has the root" << node.name();
    return false;
  }
  auto* root = new SMenuExRootFix(node, owner, nullptr);
  if (!root->IsValid()) {
    delete root;
    return false;
  }
  root_ = root;
  return true;
}

int SMenuExFix::TrackPopupMenu(unsigned, int x, int y, QWidget* owner, int scale) {
  if (!root_) return -1;
  if (g_run == nullptr) g_run = new SMenuExRunData;
  SMenuExRunData* run = g_run;
  ++run->refs;
  // A missing or disabled owner is replaced by the active window.
  if (owner == nullptr || !owner->isEnabled()) owner = QApplication::activeWindow();
  run->owner = owner;
  run->scale = scale;
  run->chosenId = -1;
  run->exit = false;
  if (owner != nullptr) {
    owner->window()->raise();
    owner->window()->activateWindow();
  }

  SetWindowScale(root_, scale);
  // The outer tracked root is saved and restored, so a nested run leaves EndMenu pointed back at
  // the outer menu.
  QPointer<SMenuExRootFix> previous = g_trackedRoot;
  g_trackedRoot = root_;
  QEventLoop loop;
  QObject::connect(root_, &SMenuExRootFix::closed, &loop, &QEventLoop::quit);
  root_->Popup(QPoint(x, y));
  // The loop runs only if the popup actually showed and EndMenu has not already fired; a closed
  // signal sent before exec would otherwise leave the loop waiting.
  if (root_->isVisible() && !run->exit) loop.exec();
  if (root_) root_->hide();
  g_trackedRoot = previous;
  PostMouseMove(run->owner);

  const int id = run->chosenId;
  // The last of the nested runs frees the shared run data.
  if (--run->refs == 0) {
    delete run;
    g_run = nullptr;
  }
  // With no choice, -1 is turned into 0, the same value EndMenu stores, so a dismissal and a
  // cancel both return 0.
  return id < 0 ? 0 : id;
}

void SMenuExFix::EndMenu() {
  if (g_run == nullptr) return;
  g_run->exit = true;
  g_run->chosenId = 0;
  // Wakes the modal loop from inside a handler it dispatches.
  if (g_trackedRoot) QMetaObject::invokeMethod(g_trackedRoot, "hide", Qt::QueuedConnection);
}

SMenuExRunData* SMenuExFix::CurrentRun() { return g_run; }

SMenuExItemFix* SMenuExFix::FindChildByID(int id) const {
  return root_ ? root_->FindChildByID(id) : nullptr;
}

void SMenuExRootFix::Choose(SMenuExItemFix* item) {
  // Hidden or disabled items are not chosen, and neither are items that open a submenu.
  if (item == nullptr || !item->IsChoosable() || item->SubMenu() != nullptr) return;
  if (g_run != nullptr) g_run->chosenId = item->Id();
  // Close from the top: every open submenu goes with it.
  QWidget* top = this;
  // The topmost SMenuExRootFix among the ancestors is the outermost menu; hiding it closes each
  // open submenu through hideEvent.
  for (QWidget* w = this; w != nullptr; w = w->parentWidget()) {
    if (auto* root = qobject_cast<SMenuExRootFix*>(w)) top = root;
  }
  top->hide();
}

}  // namespace texavo
