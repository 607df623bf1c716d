/*
 * Snapshots a gadget tree so it can be drawn and faded apart from the live gadgets. generate
 * records each node's face and place and recurses into its shown children, and _copyContent
 * duplicates faces with their own formations. Draw walks the tree adding each node's place to its
 * parent's, while _setContentAlpha pushes the alpha into every formation of the face.
 */
#include "game/gui/TGadgetCopy.h"

#include "game/gui/TCOutlinedText.h"

namespace {

// A formation of its own (the fading writes into it), the same size and handle.
void CopyPlacement(const TContent& from, TContent& to)
{
    // A null formation stays null; every other one is copied, so SetAlpha on the copy leaves the
    // live face's formation as it was.
    to.formation = from.formation ? from.formation->Copy() : nullptr;
    to.Width = from.Width;
    to.Height = from.Height;
    to.handle_x = from.handle_x;
    to.handle_y = from.handle_y;
}

}  // namespace

std::shared_ptr<TGadgetCopy> TGadgetCopy::Create(const TTGUIGadgetPtr& gadget, int withChildren,
                                                 int copyFaces)
{
    auto copy = std::make_shared<TGadgetCopy>();
    if (!copy->generate(gadget, withChildren, copyFaces)) return nullptr;
    return copy;
}

int TGadgetCopy::generate(const TTGUIGadgetPtr& gadget, int withChildren, int copyFaces)
{
    // A null gadget is the only case in which Create returns null; every other generate returns 1.
    if (!gadget) return 0;
    con = gadget->getCurrentContent();
    // Without copyFaces the snapshot holds the live content itself, so fading it in Draw changes
    // the live face's alpha too.
    if (copyFaces != 0 && con) con = _copyContent(con, 1);
    x = gadget->GetX(0);
    y = gadget->GetY(0);
    if (withChildren != 0 && gadget->children) {
        for (const TTGUIGadgetPtr& child : gadget->children->children) {
            if (!child || child->isShowed() == 0) continue;
            if (auto copy = Create(child, withChildren, copyFaces))
                children.push_back(std::move(copy));
        }
    }
    return 1;
}

int TGadgetCopy::Draw(float atX, float atY, int withChildren, float alpha)
{
    const float px = atX + x;
    // Children are drawn at this node's place, so offsets add up: a node at (10, 5) drawn with atX
    // 100 and atY 100 lands at (110, 105), and its child at (3, 3) lands at (113, 108).
    const float py = atY + y;
    if (con) {
        _setContentAlpha(con, alpha);
        con->Draw(px, py);
    }
    if (withChildren != 0) {
        for (const auto& child : children) {
            if (child) child->Draw(px, py, withChildren, alpha);
        }
    }
    return 0;
}

int TGadgetCopy::_setContentAlpha(const TContentPtr& content, float alpha)
{
    if (!content) return 0;
    if (auto group = std::dynamic_pointer_cast<TCGroup>(content)) {
        for (const TContentPtr& child : group->childs) _setContentAlpha(child, alpha);
        return 0;
    }
    if (content->formation) content->formation->SetAlpha(alpha);
    // The outline fades with its text.
    if (auto outlined = std::dynamic_pointer_cast<TCOutlinedText>(content)) {
        if (outlined->outlineFormation) outlined->outlineFormation->SetAlpha(alpha);
    }
    return 0;
}

TContentPtr TGadgetCopy::_copyContent(const TContentPtr& content, int deep)
{
    if (!content) return nullptr;
    if (auto group = std::dynamic_pointer_cast<TCGroup>(content)) {
        auto copy = TCGroup::Create();
        // With deep 0 the copy is an empty group.
        if (deep != 0) {
            for (const TContentPtr& child : group->childs) {
                if (!child) continue;
                if (TContentPtr c = _copyContent(child, deep)) copy->addContent(c);
            }
        }
        return copy;
    }
    if (auto picture = std::dynamic_pointer_cast<TCPicture>(content)) {
        auto copy = std::make_shared<TCPicture>();
        CopyPlacement(*picture, *copy);
        copy->img = picture->img;
        copy->useInt = picture->useInt;
        return copy;
    }
    if (auto func = std::dynamic_pointer_cast<TCFunc>(content)) {
        auto copy = TCFunc::Create();
        copy->setContainer(func->getContainer(), func->containerOwned());
        copy->lastResult = func->lastResult;
        copy->useFunc = func->useFunc;
        CopyPlacement(*func, *copy);
        return copy;
    }
    return content->Copy();
}
