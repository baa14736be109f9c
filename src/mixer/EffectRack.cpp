/*
 * Keeps a doubly linked chain of named nodes, some holding an effect, and runs audio through them
 * in order. Effects are swapped and nodes moved or removed under the audio lock, while creating,
 * loading and deleting effects happens outside it. Changes bump a global counter, which lets a
 * rack remember whether it holds effects at all. Process runs the chain only while the silence
 * detector has time remaining. Loading either alters the live nodes one by one (Serialise) or
 * fills a private copy and swaps it in under one lock (LoadDetached).
 */
#include "mixer/EffectRack.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <iterator>
#include <utility>
#include <vector>

#include "audio/AudioLock.h"
#include "base/Delegate.h"
#include "base/Serialise.h"
#include "mixer/Effect.h"
#include "mixer/EffectRegistry.h"

namespace
{
// Entry i of kInsertKinds is the kind of the node named in entry i here, so both arrays must keep
// the same length and order. The names are also the keys in saved chains: a renamed slot would no
// longer be found on loading.
const char* const kInsertChain[] = {"IN", "SLOT1", "SLOT2", "SLOT3", "SLOT4", "OUT"};
const int32_t kInsertKinds[] = {
    cEffectRackNode::kFlagInput, cEffectRackNode::kKindSlot, cEffectRackNode::kKindSlot,
    cEffectRackNode::kKindSlot,  cEffectRackNode::kKindSlot, cEffectRackNode::kFlagOutput,
};

// Counts the changes of every chain and of the effect in every node, so that
// a rack knows whether what it last found in its nodes still stands.
std::atomic<uint32_t> gRackChanges{0};

// The count only says that something changed and publishes no other data, so relaxed order is
// enough. It is shared by all racks; a change in one costs the others a fresh look at their nodes.
void NoteRackChange() { gRackChanges.fetch_add(1, std::memory_order_relaxed); }
} // namespace

// ---------------------------------------------------------------- nodes

cEffectRackNode::cEffectRackNode(const char* name, int32_t kind) : mName(name), mKind(kind) {}

cEffectRackNode::~cEffectRackNode() { RemoveEffect(); }

cEffect* cEffectRackNode::Exchange(cEffect* effect)
{
    // The lock is held for the pointer store only. The previous effect passes to the caller, who
    // deletes it after the lock is released, so the audio thread never waits for a destructor.
    cScopedAudioLock lock;
    cEffect* previous = mEffect;
    mEffect = effect;
    NoteRackChange();
    return previous;
}

void cEffectRackNode::InstallEffect(const char* shortName)
{
    // An unknown name leaves the present effect in place, whereas Load empties the slot.
    cEffect* effect = gEffectRegistry ? gEffectRegistry->CreateEffect(shortName) : nullptr;
    if (effect)
        delete Exchange(effect);
}

void cEffectRackNode::SetEffect(cEffect* effect, bool enable)
{
    // Enabling comes before the exchange, while the audio thread cannot yet reach the effect. The
    // node takes ownership, and null empties it. The effect must not be the one already held,
    // since that one is deleted.
    if (effect && enable)
        effect->SetEnabled(true);
    delete Exchange(effect);
}

bool cEffectRackNode::Serialise(Base::cSerialise& serialise)
{
    if (!(mKind & kFlagEffect))
        return true;
    if (!serialise.IsSaving())
    {
        Load(serialise);
        return true;
    }
    // An empty slot writes no "Type", which is what makes Load leave it empty again.
    if (!mEffect || !mEffect->GetPackage())
        return true;
    const cGenString type(mEffect->GetPackage()->GetShortName());
    serialise.SerialiseTextConst("Type", &type);
    if (serialise.BeginNode("Patch", true))
    {
        mEffect->Serialise(serialise);
        serialise.EndNode("Patch");
    }
    return true;
}

// The new effect reads its patch before the audio thread can reach it; a slot
// without a known "Type" ends up empty.
void cEffectRackNode::Load(Base::cSerialise& serialise)
{
    cGenString type;
    cEffect* effect = nullptr;
    if (serialise.SerialiseText("Type", &type) && gEffectRegistry)
        effect = gEffectRegistry->CreateEffect(type.CStr());
    // Without a patch the new effect keeps the settings it was constructed with.
    if (effect && serialise.BeginNode("Patch", true))
    {
        effect->Serialise(serialise);
        serialise.EndNode("Patch");
    }
    delete Exchange(effect);
}

// ---------------------------------------------------------------- rack

cEffectRack::cEffectRack()
{
    mDetector.holdTime = kHoldSeconds;
    mDetector.stereo = 1;
    WakeAsNew();
}

void cEffectRack::WakeAsNew()
{
    // A full hold time lets the chain run at first even if the input is silent.
    mDetector.remaining = kHoldSeconds;
    mDetector.active = 0;
    // The first block that runs starts every effect from a reset.
    mDetector.woke = 1;
}

cEffectRack::~cEffectRack() { DeleteNodes(); }

cEffectRackNode* cEffectRack::AddNode(const char* name, int32_t kind)
{
    cEffectRackNode* node = new cEffectRackNode(name, kind);
    InsertNodeBefore(node, nullptr);
    return node;
}

void cEffectRack::BuildInsertChain()
{
    for (size_t i = 0; i < std::size(kInsertChain); ++i)
        AddNode(kInsertChain[i], kInsertKinds[i]);
}

void cEffectRack::DeleteNodes()
{
    // Each node is unlinked under the lock before it is deleted, so the audio thread cannot be
    // inside it; the deletion itself, which also removes its effect, runs unlocked.
    while (cEffectRackNode* node = mFirst)
    {
        {
            cScopedAudioLock lock;
            Unlink(node);
        }
        delete node;
    }
}

cEffectRackNode* cEffectRack::FindNode(const char* name) const
{
    if (!name)
        return nullptr;
    for (cEffectRackNode* node = mFirst; node; node = node->mNext)
        if (std::strcmp(node->mName.CStr(), name) == 0)
            return node;
    return nullptr;
}

void cEffectRack::InsertNodeBefore(cEffectRackNode* node, cEffectRackNode* other)
{
    // A null other appends at the end. The node must not be linked anywhere, as its old links are
    // overwritten. No lock is taken here: callers changing a live chain hold it. Putting B before
    // C in A, C sets B's links to A and C, then A's next and C's previous to B.
    node->mNext = other;
    node->mPrevious = other ? other->mPrevious : mLast;
    if (node->mPrevious)
        node->mPrevious->mNext = node;
    else
        mFirst = node;
    if (other)
        other->mPrevious = node;
    else
        mLast = node;
    ++mCount;
    NoteRackChange();
}

void cEffectRack::InsertNodeAfter(cEffectRackNode* node, cEffectRackNode* other)
{
    // A null other means the front here, the reverse of InsertNodeBefore, and LoadNodes relies on
    // that for its first node. After the last node, other->mNext is null and the node is appended.
    if (!other || !mFirst)
        InsertNodeBefore(node, mFirst);
    else
        InsertNodeBefore(node, other->mNext);
}

void cEffectRack::MoveNodeBefore(cEffectRackNode* node, cEffectRackNode* other)
{
    // Placing a node before itself would link it to itself once Unlink had taken it out.
    if (node == other)
        return;
    // One hold covers both steps, so the audio thread never sees the chain without the node.
    cScopedAudioLock lock;
    Unlink(node);
    InsertNodeBefore(node, other);
}

void cEffectRack::Unlink(cEffectRackNode* node)
{
    // The node must belong to this chain: one with no neighbours is taken for the only node, and
    // both mFirst and mLast become null.
    if (node->mPrevious)
        node->mPrevious->mNext = node->mNext;
    else
        mFirst = node->mNext;
    if (node->mNext)
        node->mNext->mPrevious = node->mPrevious;
    else
        mLast = node->mPrevious;
    node->mPrevious = nullptr;
    node->mNext = nullptr;
    --mCount;
    NoteRackChange();
}

int32_t cEffectRack::GetState() const
{
    int32_t state = kStateEmpty;
    for (cEffectRackNode* node = mFirst; node; node = node->mNext)
    {
        if (!(node->mKind & cEffectRackNode::kFlagEffect) || !node->mEffect)
            continue;
        // One enabled effect decides the state at once; kStateAllOff needs at least one effect and
        // none enabled.
        if (node->mEffect->IsEnabled())
            return kStateOn;
        state = kStateAllOff;
    }
    return state;
}

void cEffectRack::ResetEffects()
{
    for (cEffectRackNode* node = mFirst; node; node = node->mNext)
        if (node->mEffect)
            node->mEffect->Reset();
}

void cEffectRack::Restart()
{
    for (cEffectRackNode* node = mFirst; node; node = node->mNext)
        if (node->mEffect)
            node->mEffect->Restart();
    // The next block that runs will therefore reset the effects as well.
    WakeAsNew();
}

void cEffectRack::RemoveEffects()
{
    for (cEffectRackNode* node = mFirst; node; node = node->mNext)
        if (node->mKind & cEffectRackNode::kFlagEffect)
            node->RemoveEffect();
}

bool cEffectRack::HoldsEffects()
{
    // The count is read before the walk, so a change counted during it leaves mCheckedChanges
    // behind and the next call looks again. mChecked covers the first call, when the two counts
    // could be equal by chance.
    const uint32_t changes = gRackChanges.load(std::memory_order_relaxed);
    if (changes == mCheckedChanges && mChecked)
        return mHoldsEffects;
    mHoldsEffects = false;
    for (cEffectRackNode* node = mFirst; node && !mHoldsEffects; node = node->mNext)
        mHoldsEffects = (node->mKind & cEffectRackNode::kFlagEffect) && node->mEffect;
    mCheckedChanges = changes;
    mChecked = true;
    return mHoldsEffects;
}

void cEffectRack::DrainEvents()
{
    if (!HoldsEffects())
        return;
    for (cEffectRackNode* node = mFirst; node; node = node->mNext)
        if ((node->mKind & cEffectRackNode::kFlagEffect) && node->mEffect)
            node->mEffect->DrainEvents();
}

bool cEffectRack::PrepareBlock()
{
    // The result stays true for one block after the last effect goes off, giving it a call in
    // which to fade out. If on runs 0, 1, 1, 0, 0, the results are 0, 1, 1, 1, 0, and the effects
    // are reset in the second block only.
    const bool on = HoldsEffects() && GetState() == kStateOn;
    const bool wasOn = mWasOn;
    mWasOn = on;
    if (on && !wasOn)
        ResetEffects();
    return on || wasOn;
}

bool cEffectRack::Process(const cAudioProcessInfo& info, cAudioBuffer& buffer, bool inputActive,
                          const cDelegate& callback)
{
    // The effects work in place, so the detector must see the input before the chain runs and the
    // output after it.
    mDetector.CheckInput(info, buffer, inputActive);
    bool result = inputActive;
    if (mDetector.remaining > 0.0f)
    {
        // The flag is cleared as it is used, so a wake resets the effects once, before their first
        // block.
        if (mDetector.woke)
        {
            mDetector.woke = 0;
            ResetEffects();
        }
        for (cEffectRackNode* node = mFirst; node; node = node->mNext)
        {
            // Disabled effects are called too: they bypass or fade out themselves.
            if ((node->mKind & cEffectRackNode::kFlagEffect) && node->mEffect)
                node->mEffect->Process(info, buffer);
            if (node->mKind & cEffectRackNode::kFlagCallback)
                callback.Invoke(node);
        }
        // A chain that ran counts as active even without input, so tails are still passed on.
        result = true;
    }
    mDetector.CheckOutput(info, buffer);
    return result;
}

// ---------------------------------------------------------------- body

bool cEffectRack::Serialise(Base::cSerialise& serialise)
{
    if (!serialise.BeginNode("Nodes", true))
        return false;
    // Loading this way changes the live chain node by node, with a separate short lock for each
    // step.
    if (serialise.IsSaving())
        SaveNodes(serialise);
    else
        LoadNodes(serialise);
    return serialise.EndNode("Nodes");
}

void cEffectRack::SaveNodes(Base::cSerialise& serialise)
{
    for (cEffectRackNode* node = mFirst; node; node = node->mNext)
        if (serialise.BeginNode(node->mName.CStr(), true))
        {
            // A node without an effect still gets its element, so the file records its place in
            // the order.
            node->Serialise(serialise);
            serialise.EndNode(nullptr);
        }
}

// The chain takes the file's order. A node the file names twice is read once:
// placing it again would link it behind itself.
std::vector<cEffectRackNode*> cEffectRack::LoadNodes(Base::cSerialise& serialise)
{
    std::vector<cEffectRackNode*> loaded;
    if (!serialise.BeginNode(nullptr, true))
        return loaded;
    cEffectRackNode* placed = nullptr;
    do
    {
        cEffectRackNode* node = FindNode(serialise.GetNodeName());
        // In a do-while loop, continue goes to the NextNode test, so a skipped name still moves
        // the reading on.
        if (!node || std::find(loaded.begin(), loaded.end(), node) != loaded.end())
            continue;
        loaded.push_back(node);
        node->Serialise(serialise);
        PlaceLoadedNode(node, placed);
        // "OUT" never becomes the anchor, or later nodes would land behind it. From the insert
        // chain, a file naming SLOT2, OUT, SLOT1 gives SLOT2, SLOT1, IN, SLOT3, SLOT4, OUT: nodes
        // not named follow the placed ones.
        if (!(node->mKind & cEffectRackNode::kFlagOutput))
            placed = node;
    } while (serialise.NextNode(nullptr));
    serialise.EndNode(nullptr);
    return loaded;
}

// "OUT" goes to the end and stays there; every other node follows the one
// placed before it, the first at the front.
void cEffectRack::PlaceLoadedNode(cEffectRackNode* node, cEffectRackNode* placed)
{
    cScopedAudioLock lock;
    // Unlinking has to come first: the node may already follow placed, and placed->mNext would
    // then be the node itself.
    Unlink(node);
    if (node->mKind & cEffectRackNode::kFlagOutput)
        InsertNodeBefore(node, nullptr);
    else
        InsertNodeAfter(node, placed);
}

// The copy is nobody's but ours until the swap, so its reads create and
// delete effects outside the lock; the lock covers pointer stores only.
bool cEffectRack::LoadDetached(Base::cSerialise& serialise)
{
    if (!serialise.BeginNode("Nodes", true))
        return false;
    cEffectRack copy;
    // Equal names and kinds let LoadNodes treat the copy as it would this rack, and let TakeLoaded
    // match the nodes by name.
    for (cEffectRackNode* node = mFirst; node; node = node->mNext)
        copy.AddNode(node->mName.CStr(), node->mKind);
    const std::vector<cEffectRackNode*> loaded = copy.LoadNodes(serialise);
    serialise.EndNode("Nodes");
    // The copy is destroyed on return, after TakeLoaded has released its lock, and the replaced
    // effects are deleted with it.
    TakeLoaded(copy, loaded);
    return true;
}

// Nodes the body did not name keep their effects; the chain takes the
// copy's order. The copy leaves with the replaced effects.
void cEffectRack::TakeLoaded(cEffectRack& copy, const std::vector<cEffectRackNode*>& loaded)
{
    cScopedAudioLock lock;
    for (cEffectRackNode* source : loaded)
        if (cEffectRackNode* node = FindNode(source->mName.CStr()))
        {
            // A slot loaded as empty swaps in null, so the old effect leaves this rack too.
            std::swap(node->mEffect, source->mEffect);
            NoteRackChange();
        }
    for (cEffectRackNode* source = copy.mFirst; source; source = source->mNext)
    {
        // The copy's nodes were named after this rack's, so the lookup finds one. Moving each to
        // the end in turn yields the copy's order: A, B, C with a copy of C, A, B goes through A,
        // B, C and B, C, A to C, A, B.
        cEffectRackNode* node = FindNode(source->mName.CStr());
        Unlink(node);
        InsertNodeBefore(node, nullptr);
    }
}
