/*
 * Collects the touching points of a step as pairs keyed by ordered serials, then compares them
 * with the episodes still open from the step before. Recording only appends or extends the latest
 * pair; endStep sorts, folds duplicates and merges the two sorted lists to find what ended, went
 * on or began. The open episodes must stay sorted by key, since that merge relies on it.
 */
#include "engine/physics/internal/ContactTracker.h"

#include <algorithm>
#include <utility>

namespace engine {

namespace {

// Orders by the first serial, then the second: (2, 9) comes before (3, 1).
bool keyLess(std::uint64_t a1, std::uint64_t b1, std::uint64_t a2, std::uint64_t b2) {
    return a1 != a2 ? a1 < a2 : b1 < b2;
}

}  // namespace

void ContactTracker::record(std::uint64_t first, std::uint64_t second, bool trigger,
                            Vec3 relativeVelocity, ContactPoint point) {
    // Gives a pair one key whichever way it is reported: 7 and 3 become a = 3, b = 7. Velocity and
    // normal are flipped to match the new order.
    if (first > second) {
        std::swap(first, second);
        relativeVelocity = -relativeVelocity;
        point.normal = -point.normal;
    }
    // A manifold's points arrive one after another: extend the pair just recorded.
    if (!current_.empty()) {
        TouchPair& last = current_.back();
        if (last.a == first && last.b == second && last.trigger == trigger) {
            // Points past kMaxTouchPoints are dropped, and the pair keeps the velocity given with
            // its first point.
            if (last.pointCount < kMaxTouchPoints)
                last.points[last.pointCount++] = point;
            return;
        }
    }
    TouchPair pair;
    pair.a = first;
    pair.b = second;
    pair.trigger = trigger;
    pair.relativeVelocity = relativeVelocity;
    pair.points[0] = point;
    pair.pointCount = 1;
    current_.push_back(pair);
}

const std::vector<ContactEvent>& ContactTracker::endStep() {
    // Earliest sighting first within a key, so that it is the one kept.
    std::stable_sort(current_.begin(), current_.end(), [](const TouchPair& x, const TouchPair& y) {
        return keyLess(x.a, x.b, y.a, y.b);
    });
    std::vector<TouchPair>& touching = touching_;
    touching.clear();
    for (TouchPair& pair : current_) {
        // Sorting has put equal keys side by side, so comparing with the last kept pair finds
        // every duplicate.
        if (!touching.empty() && touching.back().a == pair.a && touching.back().b == pair.b) {
            // Solid wins over trigger when both were seen (a flag switched mid-step).
            if (touching.back().trigger && !pair.trigger)
                touching.back() = std::move(pair);
            continue;
        }
        touching.push_back(std::move(pair));
    }

    std::vector<ContactEvent>& exits = events_;
    exits.clear();
    std::vector<ContactEvent>& enters = enters_;
    enters.clear();
    std::vector<Episode>& next = next_;
    next.clear();
    std::size_t e = 0;
    std::size_t t = 0;
    auto endEpisode = [&](const Episode& episode) {
        if (episode.trigger)
            return;
        // An episode stores no geometry, so an exit carries the serials alone, with no points and
        // zero velocity.
        TouchPair pair;
        pair.a = episode.a;
        pair.b = episode.b;
        exits.push_back({ContactEventKind::Exit, std::move(pair)});
    };
    auto beginEpisode = [&](TouchPair& pair) {
        // Walking both lists in key order keeps `next` sorted for the following step.
        next.push_back({pair.a, pair.b, pair.trigger});
        const ContactEventKind kind =
            pair.trigger ? ContactEventKind::TriggerEnter : ContactEventKind::Enter;
        enters.push_back({kind, std::move(pair)});
    };
    // With (1,2) and (3,4) open and (3,4) and (5,6) touching, (1,2) exits, (3,4) carries on
    // silently and (5,6) enters.
    while (e < episodes_.size() || t < touching.size()) {
        if (t == touching.size() ||
            (e < episodes_.size() &&
             keyLess(episodes_[e].a, episodes_[e].b, touching[t].a, touching[t].b))) {
            endEpisode(episodes_[e++]);
        } else if (e == episodes_.size() ||
                   keyLess(touching[t].a, touching[t].b, episodes_[e].a, episodes_[e].b)) {
            beginEpisode(touching[t++]);
        } else {
            if (episodes_[e].trigger == touching[t].trigger) {
                next.push_back(episodes_[e]);
            } else {
                // Solid to trigger gives Exit and TriggerEnter; trigger to solid gives only Enter.
                endEpisode(episodes_[e]);
                beginEpisode(touching[t]);
            }
            ++e;
            ++t;
        }
    }
    episodes_.swap(next);
    current_.clear();
    exits.insert(exits.end(), enters.begin(), enters.end());
    return events_;
}

void ContactTracker::forget(std::uint64_t serial) {
    // Erasing keeps the remaining episodes in order. Pairs already recorded go too, or endStep
    // would begin an episode for the departed collider.
    std::erase_if(episodes_, [serial](const Episode& e) { return e.a == serial || e.b == serial; });
    std::erase_if(current_,
                  [serial](const TouchPair& p) { return p.a == serial || p.b == serial; });
}

}  // namespace engine
