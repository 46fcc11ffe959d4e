#include "tutorial/FakeStatusItemView.h"

#include "core/QLRLog.h"
#include "statusitem/StatusItemImages.h"
#include "toolkit/QuilloryAppearance.h"

namespace quillory {

FakeStatusItemView::FakeStatusItemView(const platform::graphics::Rect& frame) : QuilloryStatusItemView(frame)
{
    setIdentifier(QStringLiteral("FakeStatusItemView"));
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
    const QString name = toggleState() ? (dark ? QStringLiteral("MenubarActiveWhite") : QStringLiteral("MenubarActiveBlack"))
                                       : (dark ? QStringLiteral("MenubarNormalWhite") : QStringLiteral("MenubarNormalBlack"));
    if (StatusItemImageView* view = imageView())
        view->setImage(statusItemImage(name).asTemplate(false));
}

} // namespace quillory
