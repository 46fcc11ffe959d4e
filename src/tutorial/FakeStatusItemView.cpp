/*
 * Picks one of four status icons by toggle state and theme and puts it over the image the base
 * view has set. The constructor and each state change end in updateImage(), which reads back the
 * state the base has just stored. Loaded images sit in a map shared by all instances.
 */
#include "tutorial/FakeStatusItemView.h"

#include "core/QLRLog.h"
#include "statusitem/StatusItemImages.h"
#include "toolkit/QuilloryAppearance.h"

#include <map>

namespace quillory {

FakeStatusItemView::FakeStatusItemView(const platform::graphics::Rect& frame) : QuilloryStatusItemView(frame)
{
    setIdentifier(QStringLiteral("FakeStatusItemView"));
    // A virtual call in the base constructor cannot reach this class's override, so the first
    // image is set here.
    setToggleState(false);
}

void FakeStatusItemView::setToggleState(bool toggleState)
{
    QuilloryStatusItemView::setToggleState(toggleState);
    updateImage();
}

void FakeStatusItemView::updateImage()
{
    const bool dark = QuilloryAppearance::sharedInstance().theme() == QuilloryAppearanceTheme::dark;
    // Toggled on under the dark theme, for example, gives MenubarActiveWhite.
    const QString name = toggleState() ? (dark ? QStringLiteral("MenubarActiveWhite") : QStringLiteral("MenubarActiveBlack"))
                                       : (dark ? QStringLiteral("MenubarNormalWhite") : QStringLiteral("MenubarNormalBlack"));
    StatusItemImageView* view = imageView();
    if (!view)
        return;
    // Loaded once each: every frame of the simulated drag sets the state again.
    static std::map<QString, platform::graphics::Image> loaded;
    auto it = loaded.find(name);
    if (it == loaded.end())
        it = loaded.emplace(name, statusItemImage(name).asTemplate(false)).first;
    view->setImage(it->second); // always: the base view has just shown its own
}

} // namespace quillory
