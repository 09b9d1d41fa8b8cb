/*
 * Both lookups share one XQueryTree round trip, each asks it only for the half it needs, and a
 * failed query becomes an empty answer.
 */
#include "XTree.h"

namespace e2e {

namespace {

bool queryTree(Display* display, Window window, Window* parent, std::vector<Window>* children) {
    Window root = None, up = None;
    Window* kids = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, window, &root, &up, &kids, &count))
        return false;
    if (children && kids)
        children->assign(kids, kids + count);
    if (kids)
        XFree(kids);
    // A window directly below the root reports the root as its parent, which is turned into None
    // here.
    if (parent)
        *parent = up == root ? None : up;
    return true;
}

} // namespace

std::vector<Window> childrenOf(Display* display, Window parent) {
    std::vector<Window> children;
    queryTree(display, parent, nullptr, &children);
    return children;
}

Window parentOf(Display* display, Window window) {
    Window parent = None;
    return queryTree(display, window, &parent, nullptr) ? parent : None;
}

} // namespace e2e
