#pragma once
#include <cstdint>

#include "base/IntrusiveList.h"

// A node of an edit model's selection: the view it selects. A view names
// its node in `selection` while selected.
template <class tView>
struct cEditSelectionNode : Base::cIntrusiveListItem<cEditSelectionNode<tView>>
{
    tView* view = nullptr;
};

// What the pattern and song edit models share: a fixed pool of views of
// what they edit, the used ones in the order they were added; the selection,
// a list of nodes from a pool of its own; and a selection kept aside while a
// gesture may still turn out otherwise. Views are given out last freed
// first. Each model decides what may be selected and what a change makes
// dirty. Main thread only, as the models are.
template <class tView, int32_t kCount>
class cEditViews
{
public:
    using cSelectionNode = cEditSelectionNode<tView>;
    using cViewList = Base::cIntrusiveList<tView>;
    using cSelectionList = Base::cIntrusiveList<cSelectionNode>;

    static constexpr int32_t kMaxViews = kCount;

    cEditViews()
    {
        for (tView& view : mViews)
            mFreeViews.PushBack(&view);
        for (cSelectionNode& node : mNodes)
            mFreeNodes.PushBack(&node);
    }
    cEditViews(const cEditViews&) = delete;
    cEditViews& operator=(const cEditViews&) = delete;

    const cViewList& GetViews() const { return mUsedViews; }
    int32_t GetViewCount() const { return int32_t(mUsedViews.GetCount()); }
    int32_t GetFreeViewCount() const { return int32_t(mFreeViews.GetCount()); }
    const cSelectionList& GetSelection() const { return mSelection; }

    // The selection as it is now, to go back to.
    void SaveSelection()
    {
        mSavedCount = 0;
        for (const cSelectionNode* node = mSelection.GetFirst(); node; node = node->GetNext())
            mSaved[mSavedCount++] = node->view;
    }

protected:
    ~cEditViews() = default;

    // A free view, now the last used one; null when every view is used.
    tView* TakeView()
    {
        if (mFreeViews.IsEmpty())
            return nullptr;
        tView* view = mFreeViews.PopFront();
        mUsedViews.PushBack(view);
        return view;
    }
    // Out of the selection and the used views, blank, and the first to be
    // given out again, so that an undo that gives views back in the reverse
    // order of freeing hands each thing its own view again.
    void ReleaseView(tView* view)
    {
        Deselect(view);
        mUsedViews.Remove(view);
        *view = tView();
        mFreeViews.PushFront(view);
    }
    // True when the view was not selected and a node was free for it.
    bool AddToSelection(tView* view)
    {
        if (view->selection || mFreeNodes.IsEmpty())
            return false;
        cSelectionNode* node = mFreeNodes.PopFront();
        node->view = view;
        view->selection = node;
        mSelection.PushBack(node);
        return true;
    }
    // True when the view was selected.
    bool Deselect(tView* view)
    {
        cSelectionNode* node = view->selection;
        if (!node)
            return false;
        mSelection.Remove(node);
        node->view = nullptr;
        view->selection = nullptr;
        mFreeNodes.PushFront(node);
        return true;
    }
    void DeselectAll()
    {
        while (cSelectionNode* node = mSelection.PopFront())
        {
            node->view->selection = nullptr;
            node->view = nullptr;
            mFreeNodes.PushFront(node);
        }
    }
    tView mViews[kCount];
    cViewList mUsedViews;
    cViewList mFreeViews;
    cSelectionNode mNodes[kCount];
    cSelectionList mSelection;
    cSelectionList mFreeNodes;
    int32_t mSavedCount = 0;
    tView* mSaved[kCount] = {};
};
