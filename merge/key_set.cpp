/*
 * Matches keys against a text byte by byte with state machines built once, in the constructor. The
 * forward automaton finds whole keys and a key begun at the text's end, the backward one a key
 * that ends in the text's beginning, and Interiors the texts from the middle of a key.
 * first_occurring needs just the forward one, while may_meet_a_key asks them in that order and
 * stops at the first yes. Queries keep their state in local variables, so they share the tables
 * without locks.
 */
#include "merge/key_set.h"

#include <algorithm>
#include <deque>
#include <limits>
#include <utility>

#include "merge/errors.h"
#include "texts/messages.h"

namespace quorvane {
namespace {

using Children = std::vector<std::pair<unsigned char, std::uint32_t>>;

// Scans one by one, because the edges are still unsorted while the trie grows. The largest number
// stands for no child.
std::uint32_t find_child(const Children& children, unsigned char byte)
{
    for (const auto& [edge, target] : children) {
        if (edge == byte) {
            return target;
        }
    }
    return std::numeric_limits<std::uint32_t>::max();
}

std::vector<std::string> spelt_backwards(std::vector<std::string> keys)
{
    // Reverses bytes, not characters: a reversed UTF-8 key is no readable text, but may_meet_a_key
    // feeds its text backwards by bytes as well.
    for (std::string& key : keys) {
        std::reverse(key.begin(), key.end());
    }
    return keys;
}

}  // namespace

KeySet::KeySet() : KeySet(std::vector<std::string>{}) {}

// Members are built in the order the class declares them, so keys_ has to stay first: the matchers
// read it, the parameter having been moved from.
KeySet::KeySet(std::vector<std::string> keys)
    : keys_(std::move(keys)), forward_(keys_), backward_(spelt_backwards(keys_)), interiors_(keys_)
{
}

KeySet::Automaton::Automaton(const std::vector<std::string>& keys)
{
    constexpr auto none = std::numeric_limits<std::uint32_t>::max();
    // The trie of the keys, state 0 its root.
    std::vector<Children> children(1);
    states_.resize(1);
    for (std::size_t index = 0; index < keys.size(); ++index) {
        std::uint32_t state = 0;
        for (const char c : keys[index]) {
            const auto byte = static_cast<unsigned char>(c);
            std::uint32_t next = find_child(children[state], byte);
            if (next == none) {
                // Keeps every state number below `none`, so that a real state is not taken for a
                // missing one.
                if (states_.size() >= none - 1) {
                    // The table's bounds keep a read table's keys far below this.
                    throw TableTooLargeError(texts::too_many_key_bytes());
                }
                next = static_cast<std::uint32_t>(states_.size());
                children[state].emplace_back(byte, next);
                children.emplace_back();
                states_.emplace_back();
            }
            state = next;
        }
        // An empty key ends at the root and is not recorded. The root must stay without a key,
        // since 0 as an output link means that no further key ends.
        if (state != 0 && states_[state].key == kNone) {
            states_[state].key = static_cast<std::uint32_t>(index);
        }
    }

    // Failure links breadth first: a state's failure is the longest proper suffix of its
    // path that is also a path from the root.
    std::deque<std::uint32_t> queue;
    // The states one byte deep keep their default failure, the root.
    for (const auto& [byte, target] : children[0]) {
        root_next_[byte] = target;
        queue.push_back(target);
    }
    while (!queue.empty()) {
        const std::uint32_t state = queue.front();
        queue.pop_front();
        for (const auto& [byte, target] : children[state]) {
            // Extends the parent's failure by the same byte, trying ever shorter suffixes. With
            // the keys "she" and "he", the state "sh" has the failure "h", so "she" gets the
            // failure "he".
            std::uint32_t fallback = states_[state].failure;
            std::uint32_t found = find_child(children[fallback], byte);
            while (found == none && fallback != 0) {
                fallback = states_[fallback].failure;
                found = find_child(children[fallback], byte);
            }
            states_[target].failure = found == none ? 0 : found;
            const State& failure = states_[states_[target].failure];
            // The failure is nearer the root, so breadth-first order has already set its own link.
            // For "she" the link is "he", where a key ends; a failure where none ends passes on
            // its own link instead.
            states_[target].output_link = failure.key != kNone ? states_[target].failure : failure.output_link;
            queue.push_back(target);
        }
    }

    // Packs each state's edges side by side in edges_, where first_edge and edge_count mark its
    // slice. The binary search in child() depends on the sorting.
    for (std::size_t state = 1; state < states_.size(); ++state) {
        Children& edges = children[state];
        std::sort(edges.begin(), edges.end());
        states_[state].first_edge = static_cast<std::uint32_t>(edges_.size());
        states_[state].edge_count = static_cast<std::uint32_t>(edges.size());
        for (const auto& [byte, target] : edges) {
            edges_.push_back({byte, target});
        }
    }
}

std::uint32_t KeySet::Automaton::child(std::uint32_t state, unsigned char byte) const
{
    const State& from = states_[state];
    const Edge* first = edges_.data() + from.first_edge;
    const Edge* last = first + from.edge_count;
    const Edge* found =
        std::lower_bound(first, last, byte, [](const Edge& edge, unsigned char b) { return edge.byte < b; });
    return found != last && found->byte == byte ? found->target : kNone;
}

std::uint32_t KeySet::Automaton::step(std::uint32_t state, unsigned char byte) const
{
    // With the keys "abc" and "bcd", the text "abcd" finds no edge for d after "abc"; the failure
    // "bc" has one and leads to "bcd". At the root, a byte that begins no key gives 0, as
    // root_next_ starts out zeroed.
    while (state != 0) {
        const std::uint32_t next = child(state, byte);
        if (next != kNone) {
            return next;
        }
        state = states_[state].failure;
    }
    return root_next_[byte];
}

std::size_t KeySet::first_occurring(std::string_view text, std::size_t first) const
{
    std::size_t best = keys_.size();
    // Covers a table without keys too.
    if (first >= best) {
        return best;
    }
    std::uint32_t state = 0;
    for (const char c : text) {
        state = forward_.step(state, static_cast<unsigned char>(c));
        if (state == 0) {
            continue;
        }
        // Several keys can end at the same byte, so the links are followed to the shorter ones.
        // With the keys "she" and "he" and `first` 1, the text "she" passes over key 0 and finds
        // key 1 through the link.
        for (std::uint32_t ending = forward_.key(state) != kNone ? state : forward_.output_link(state); ending != 0;
             ending = forward_.output_link(ending)) {
            const std::size_t key = forward_.key(ending);
            if (key >= first && key < best) {
                // No smaller index is allowed, so the rest of the text need not be read.
                if (key == first) {
                    return key;
                }
                best = key;
            }
        }
    }
    return best;
}

bool KeySet::may_meet_a_key(std::string_view text) const
{
    // Without this an empty text would get a yes at the end, because hold accepts a text with no
    // bytes.
    if (text.empty()) {
        return false;
    }
    // After the text, a state other than the root is a key begun in it and not yet ended.
    std::uint32_t state = 0;
    for (const char c : text) {
        state = forward_.step(state, static_cast<unsigned char>(c));
        if (state != 0 && (forward_.key(state) != kNone || forward_.output_link(state) != 0)) {
            return true;
        }
    }
    if (state != 0) {
        return true;
    }
    // Read backwards, a state other than the root is a key that ends in the text, begun before.
    std::uint32_t backward_state = 0;
    for (auto c = text.rbegin(); c != text.rend(); ++c) {
        backward_state = backward_.step(backward_state, static_cast<unsigned char>(*c));
    }
    if (backward_state != 0) {
        return true;
    }
    // What is left can only lie wholly inside a key. For the key "{name}", "{na" is caught going
    // forwards, "me}" going backwards and "am" here, while "nax" is refused.
    return interiors_.hold(text);
}

KeySet::Interiors::Interiors(const std::vector<std::string>& keys) : states_(1)
{
    for (const std::string& key : keys) {
        // A key under three bytes has no interior; "abcd" has "bc".
        if (key.size() < 3) {
            continue;
        }
        // Each key starts again from the root, so that no text running from one key into the next
        // is accepted.
        std::uint32_t last = 0;
        for (std::size_t at = 1; at + 1 < key.size(); ++at) {
            last = extend(last, static_cast<unsigned char>(key[at]));
        }
    }
}

std::uint32_t KeySet::Interiors::next(std::uint32_t state, unsigned char byte) const
{
    // Unlike Automaton::step, this does not fall back to a shorter suffix: hold asks about the
    // text as a whole.
    for (const auto& [edge, target] : states_[state].next) {
        if (edge == byte) {
            return target;
        }
    }
    return kNone;
}

void KeySet::Interiors::set_next(std::uint32_t state, unsigned char byte, std::uint32_t target)
{
    for (auto& [edge, old_target] : states_[state].next) {
        if (edge == byte) {
            old_target = target;
            return;
        }
    }
    states_[state].next.emplace_back(byte, target);
}

// Makes a copy of `target`, reached from `from` by `byte`, that holds only the texts one
// longer than `from`'s, and sends to it every state down `from`'s links that went to `target`.
std::uint32_t KeySet::Interiors::split(std::uint32_t from, unsigned char byte, std::uint32_t target)
{
    // After the interior "ab", the texts "ab" and "b" share one state. When "b" then begins
    // another interior, such as "bc", it needs a state of its own, or adding c would make "abc"
    // accepted too.
    const auto copy = static_cast<std::uint32_t>(states_.size());
    State copied = states_[target];
    copied.length = states_[from].length + 1;
    states_.push_back(std::move(copied));
    states_[target].link = copy;
    for (std::uint32_t state = from; state != kNone && next(state, byte) == target; state = states_[state].link) {
        set_next(state, byte, copy);
    }
    return copy;
}

std::uint32_t KeySet::Interiors::extend(std::uint32_t last, unsigned char byte)
{
    if (const std::uint32_t known = next(last, byte); known != kNone) {
        // The text so far, one byte longer, was seen in an earlier key.
        return states_[known].length == states_[last].length + 1 ? known : split(last, byte, known);
    }
    const auto added = static_cast<std::uint32_t>(states_.size());
    // The link starts as the root and stays so when the loop below runs past the root, that is,
    // when no suffix had this byte before.
    states_.push_back({states_[last].length + 1, 0, {}});
    std::uint32_t state = last;
    // Gives the new edge to each shorter suffix that lacks the byte; the first one that has it
    // decides the link.
    for (; state != kNone && next(state, byte) == kNone; state = states_[state].link) {
        set_next(state, byte, added);
    }
    if (state != kNone) {
        const std::uint32_t target = next(state, byte);
        // split may move states_ in memory. The right side of an assignment is evaluated first
        // since C++17, so states_[added] is looked up only afterwards.
        states_[added].link = states_[target].length == states_[state].length + 1 ? target : split(state, byte, target);
    }
    return added;
}

bool KeySet::Interiors::hold(std::string_view text) const
{
    std::uint32_t state = 0;
    for (const char c : text) {
        state = next(state, static_cast<unsigned char>(c));
        if (state == kNone) {
            return false;
        }
    }
    // Each state stands for texts that are held, so there is no final state to check.
    return true;
}
}  // namespace quorvane
