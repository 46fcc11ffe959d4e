#include "tutorial/QuilloryTutorialHandler.h"

#include "platform/graphics/Color.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "statusitem/MainScreen.h"
#include "toolkit/QuilloryAppearance.h"
#include "toolkit/ToolkitViews.h"
#include "tutorial/FakeStatusItemView.h"
#include "tutorial/QuilloryTutorial.h"
#include "tutorial/TutorialPanelViewController.h"

namespace quillory {

namespace ui = platform::ui;
using platform::graphics::Point;
using platform::graphics::Rect;

QuilloryTutorialHandler::QuilloryTutorialHandler(const Rect& statusItemRect) : m_statusItemRect(statusItemRect)
{
    auto fake = std::make_unique<FakeStatusItemView>(statusItemRect);
    m_fakeStatusItemView = fake.get();
    // Key-capable, so the keyboard is held (and no key reaches anything) while it shows.
    m_window = std::make_unique<CustomPanel>(Rect(0, 0, 1, 1), ui::WindowStyle::borderless);
    m_window->setIdentifier(QStringLiteral("QLRPanelWindowController"));
    auto panel = std::make_unique<TutorialPanelViewController>(*fake);
    m_tutorialPanelViewController = panel.get();
    // The bar's edge, from where the real item is on the screen: the scene goes away from it.
    const Point origin = MainScreen::frame() ? MainScreen::frame()->origin : Point();
    panel->setEdge(ui::Screens::edgeFor(statusItemRect.offsetBy(origin.x, origin.y)));
    m_quilloryTutorial = std::make_unique<QuilloryTutorial>(*panel);
    m_window->setBackgroundColor(platform::graphics::Color::clear());
    m_window->setLevel(ui::WindowLevel::shielding);
    m_window->setOpaque(false);
    // It takes the mouse: a press during the scene reaches nothing below.
    m_window->setIgnoresMouseEvents(false);
    m_window->setContentViewController(std::move(panel));
    ui::View& root = m_tutorialPanelViewController->view();
    root.setAppearance(QuilloryAppearance::sharedInstance().appearance());
    root.addSubviewBelow(std::move(fake), &m_tutorialPanelViewController->draggedView());
    m_quilloryTutorial->setDelegate(this);
}

QuilloryTutorialHandler::~QuilloryTutorialHandler()
{
    m_quilloryTutorial.reset();
    if (m_window)
        m_window->orderOut();
}

void QuilloryTutorialHandler::setTutorialDelegate(QuilloryTutorialDelegate* delegate)
{
    if (m_quilloryTutorial)
        m_quilloryTutorial->setDelegate(delegate);
}

void QuilloryTutorialHandler::startTutorial()
{
    if (m_quilloryTutorial)
        m_quilloryTutorial->startTutorial();
}

} // namespace quillory
