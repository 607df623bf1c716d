#pragma once

#include <memory>
#include <vector>

#include "platform/Object.h"
#include "touchkit/TContent.h"
#include "touchkit/TTGUIGadget.h"

// A frozen snapshot of a gadget and its shown children: the face each showed
// (copied so that fading the snapshot never touches the live gadgets) and the
// positions relative to their parents. Pictures in the copy share their
// images with the live faces; only formations are duplicated.
class TGadgetCopy : public platform::Object {
public:
    TContentPtr con;
    float x = 0;
    float y = 0;
    std::vector<std::shared_ptr<TGadgetCopy>> children;

    static std::shared_ptr<TGadgetCopy> Create(const TTGUIGadgetPtr& gadget, int withChildren,
                                               int copyFaces);
    // The gadget itself is copied whether shown or not; hidden children and
    // everything below them are left out.
    int generate(const TTGUIGadgetPtr& gadget, int withChildren, int copyFaces);
    // The face at (x, y) plus the node's place, then the children on top,
    // everything at the given alpha.
    int Draw(float atX, float atY, int withChildren, float alpha);
    // For a group, every content inside it (the group's own formation stays).
    static int _setContentAlpha(const TContentPtr& content, float alpha);
    // A copy fit for fading: groups rebuilt (deep: with copies of their
    // children), pictures sharing their image, callback contents keeping
    // their container, anything else copied.
    static TContentPtr _copyContent(const TContentPtr& content, int deep);
};

using TGadgetCopyPtr = std::shared_ptr<TGadgetCopy>;
