/*
 * Keeps trail ribbons in one GPU buffer and rewrites mainly the parts that changed. A frame runs
 * Update for each trail, then EndFrame, then Draw: Update brings a ribbon's path and its stretch
 * of the buffer up to date, EndFrame drops ribbons without an update and counts what is visible,
 * and Draw relies on that count. Segments have running numbers that stay the same when the front
 * of a path is cut, and stretchBase maps them to buffer places. Draw covers everything up to used,
 * free stretches too, so whatever is not a live segment must hold zeros.
 */
#include "gfx/TrailPool.h"

#include <algorithm>
#include <cmath>
#include <span>

#include <epoxy/gl.h>

#include "platform/render/TrailRenderer.h"

namespace gfx {
namespace {

using platform::Vec3;

constexpr std::size_t VERTICES_PER_SEGMENT = 6;
constexpr std::size_t LEAST_STRETCH = 16;
constexpr std::size_t LEAST_BUFFER = 1024;
constexpr float MIN_SPACING = 1e-5F;  // points closer than this count as one, metres
constexpr std::size_t PATH_ROOM = 128;

// Compares control blocks, not addresses: the weak_ptr keeps its block alive, so a new object at a
// dead owner's address does not pass for the old one.
bool SameOwner(const std::weak_ptr<const void>& kept, const std::shared_ptr<const void>& owner) {
    return !kept.owner_before(owner) && !owner.owner_before(kept);
}

bool IsFinite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

constexpr GLsizeiptr SegmentBytes(std::size_t segments) {
    return static_cast<GLsizeiptr>(segments * VERTICES_PER_SEGMENT * sizeof(RibbonVertex));
}

}  // namespace

TrailPool::TrailPool() {
    glGenBuffers(1, &buffer);
    glGenVertexArrays(1, &vertexArray);
}

TrailPool::~TrailPool() {
    glDeleteVertexArrays(1, &vertexArray);
    glDeleteBuffers(1, &buffer);
}

void TrailPool::Update(const std::shared_ptr<const void>& owner, const platform::TrailRenderer& trail,
                       std::uint64_t frame) {
    Ribbon& ribbon = ribbons[owner.get()];
    const float halfWidth = std::max(trail.width, 0.0F) * 0.5F;
    bool whole = false;
    // A fresh map entry has halfWidth -1, which no clamped width equals, so it comes through here
    // as well.
    if (!SameOwner(ribbon.owner, owner) || ribbon.halfWidth != halfWidth) {
        Free(ribbon);
        ribbon = Ribbon{};
        // Room for a few seconds of walking: the path does not grow a step at a time at a run's start.
        ribbon.path.reserve(PATH_ROOM);
        ribbon.numbers.reserve(PATH_ROOM);
        ribbon.owner = owner;
        ribbon.halfWidth = halfWidth;
        whole = true;
    }
    ribbon.frame = frame;
    if (!std::isfinite(trail.width)) {
        Free(ribbon);  // drawn as nothing, as a ribbon of no width would be
        return;
    }
    Take(ribbon, trail, whole);
}

void TrailPool::Take(Ribbon& ribbon, const platform::TrailRenderer& trail, bool whole) {
    const std::uint64_t firstLive = trail.GetFirstLiveNumber();
    const std::uint64_t added = trail.GetAddedCount();
    const std::span<const platform::TrailRenderer::Point> live = trail.GetLivePoints();
    const std::uint64_t oldEnd = ribbon.LiveEnd();
    const std::size_t oldHead = ribbon.head;
    const std::size_t oldSize = ribbon.path.size();

    // Expired points are only stepped over, so indices and segment numbers hold; taking them out
    // of the sums spares GetCentre a walk over the path.
    while (ribbon.head < ribbon.path.size() && ribbon.numbers[ribbon.head] < firstLive) {
        const Vec3& gone = ribbon.path[ribbon.head++];
        ribbon.sumX -= gone.x;
        ribbon.sumY -= gone.y;
        ribbon.sumZ -= gone.z;
    }
    // Starts past the points already looked at, and past those that came and expired between two
    // updates, which live no longer holds.
    for (std::uint64_t n = std::max(ribbon.nextNumber, firstLive); n < added; ++n) {
        const Vec3& p = live[static_cast<std::size_t>(n - firstLive)].position;
        if (!IsFinite(p) ||
            (ribbon.path.size() > ribbon.head && Vec3::Distance(ribbon.path.back(), p) <= MIN_SPACING)) {
            continue;
        }
        ribbon.path.push_back(p);
        ribbon.numbers.push_back(n);
        ribbon.sumX += p.x;
        ribbon.sumY += p.y;
        ribbon.sumZ += p.z;
    }
    ribbon.nextNumber = std::max(ribbon.nextNumber, added);
    const std::uint64_t begin = ribbon.LiveBegin();
    const std::uint64_t end = ribbon.LiveEnd();

    if (end == begin) {
        if (ribbon.writtenEnd > ribbon.writtenBegin) {
            ZeroSegments(ribbon.first + (ribbon.writtenBegin - ribbon.stretchBase),
                         ribbon.writtenEnd - ribbon.writtenBegin);
        }
        ribbon.writtenBegin = ribbon.writtenEnd = begin;
    } else if (whole || ribbon.capacity == 0 || end > ribbon.stretchBase + ribbon.capacity) {
        // Places in a stretch are not reused as its front expires: with stretchBase 0 and capacity
        // 16, an end of 17 leads here even if 10 segments are gone; the 7 left then get a stretch
        // based at 10.
        Place(ribbon, end - begin);
        ribbon.stretchBase = begin;
        WriteSegments(ribbon, begin, end);
        ribbon.writtenBegin = begin;
        ribbon.writtenEnd = end;
    } else {
        // Expired segments show nothing; the first live one and the last old one may have turned.
        if (begin > ribbon.writtenBegin) {
            const std::uint64_t zeroEnd = std::min(begin, ribbon.writtenEnd);
            if (zeroEnd > ribbon.writtenBegin) {
                ZeroSegments(ribbon.first + (ribbon.writtenBegin - ribbon.stretchBase),
                             zeroEnd - ribbon.writtenBegin);
            }
            ribbon.writtenBegin = begin;
        }
        const bool appended = ribbon.path.size() > oldSize;
        // A new point also turns the direction at the old last point. With 5 points the segments
        // are 0 to 3 and oldEnd is 4; a sixth makes end 5, so 3 and 4 are written.
        const std::uint64_t from = appended ? std::max(begin, oldEnd > 0 ? oldEnd - 1 : 0) : end;
        // The new first point has lost the neighbour before it, so its direction changes; when
        // from equals begin, the next write covers it.
        if (ribbon.head != oldHead && begin < from) {
            WriteSegments(ribbon, begin, begin + 1);
        }
        if (from < end) {
            WriteSegments(ribbon, from, end);
        }
        ribbon.writtenEnd = std::max(ribbon.writtenEnd, end);
    }

    // The path's dropped front is let go now and then, not every frame.
    if (ribbon.head > LEAST_STRETCH && 2 * ribbon.head > ribbon.path.size()) {
        const auto cut = static_cast<std::ptrdiff_t>(ribbon.head);
        ribbon.path.erase(ribbon.path.begin(), ribbon.path.begin() + cut);
        ribbon.numbers.erase(ribbon.numbers.begin(), ribbon.numbers.begin() + cut);
        ribbon.pathBase += ribbon.head;
        ribbon.head = 0;
    }
}

Vec3 TrailPool::Tangent(const Ribbon& ribbon, std::size_t index) {
    const std::size_t last = ribbon.path.size() - 1;
    const std::size_t next = std::min(index + 1, last);
    // Points before head are expired and must not bend the first live segment.
    const std::size_t previous = index > ribbon.head ? index - 1 : ribbon.head;
    return (ribbon.path[next] - ribbon.path[previous]).Normalized();
}

// Each segment in [begin, end) needs path[k + 1], so end may not pass LiveEnd, and the range must
// lie within the ribbon's stretch.
void TrailPool::WriteSegments(const Ribbon& ribbon, std::uint64_t begin, std::uint64_t end) {
    staging.clear();
    const float half = ribbon.halfWidth;
    for (std::uint64_t segment = begin; segment < end; ++segment) {
        const auto k = static_cast<std::size_t>(segment - ribbon.pathBase);
        const Vec3& p0 = ribbon.path[k];
        const Vec3& p1 = ribbon.path[k + 1];
        const Vec3 t0 = Tangent(ribbon, k);
        const Vec3 t1 = Tangent(ribbon, k + 1);
        const RibbonVertex left0{p0, t0, -1.0F, half};
        const RibbonVertex right0{p0, t0, 1.0F, half};
        const RibbonVertex right1{p1, t1, 1.0F, half};
        const RibbonVertex left1{p1, t1, -1.0F, half};
        staging.insert(staging.end(), {left0, right0, right1, left0, right1, left1});
    }
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferSubData(GL_ARRAY_BUFFER, SegmentBytes(ribbon.first + (begin - ribbon.stretchBase)),
                    static_cast<GLsizeiptr>(staging.size() * sizeof(RibbonVertex)), staging.data());
}

void TrailPool::ZeroSegments(std::size_t first, std::size_t count) {
    staging.assign(count * VERTICES_PER_SEGMENT, RibbonVertex{});
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferSubData(GL_ARRAY_BUFFER, SegmentBytes(first), SegmentBytes(count), staging.data());
}

// Zeroes the stretch before giving it away, since Draw still runs over it; a ribbon without a
// stretch just gets an empty written range.
void TrailPool::Free(Ribbon& ribbon) {
    if (ribbon.capacity > 0) {
        ZeroSegments(ribbon.first, ribbon.capacity);
        holes.emplace_back(ribbon.first, ribbon.capacity);
        ribbon.capacity = 0;
    }
    ribbon.writtenBegin = ribbon.writtenEnd = ribbon.LiveBegin();
}

void TrailPool::Place(Ribbon& ribbon, std::size_t segments) {
    // Puts the ribbon's own old stretch among the holes first, so it may be found again if large
    // enough. The old segments are lost, and the caller writes them anew from the path.
    Free(ribbon);
    // Half as much again for growth: 40 segments ask for 60, 5 for the least of 16.
    const std::size_t needed = std::max(LEAST_STRETCH, segments + segments / 2);
    const auto hole =
        std::find_if(holes.begin(), holes.end(), [&](const auto& h) { return h.second >= needed; });
    if (hole != holes.end()) {
        ribbon.first = hole->first;
        // A hole is taken whole, even when larger than needed; holes are neither split nor joined.
        ribbon.capacity = hole->second;
        holes.erase(hole);
    } else {
        Reserve(used + needed);
        ribbon.first = used;
        ribbon.capacity = needed;
        used += needed;
    }
    // The stretch beyond the segments written shows nothing.
    ZeroSegments(ribbon.first, ribbon.capacity);
}

void TrailPool::Reserve(std::size_t segments) {
    if (segments <= capacity) {
        return;
    }
    // With capacity 1024 and a need of 1036 this gives 2048; doubling keeps the copies rare.
    const std::size_t grown = std::max({segments, 2 * capacity, LEAST_BUFFER});
    GLuint larger = 0;
    glGenBuffers(1, &larger);
    glBindBuffer(GL_COPY_WRITE_BUFFER, larger);
    glBufferData(GL_COPY_WRITE_BUFFER, SegmentBytes(grown), nullptr, GL_DYNAMIC_DRAW);
    if (used > 0) {
        glBindBuffer(GL_COPY_READ_BUFFER, buffer);
        glCopyBufferSubData(GL_COPY_READ_BUFFER, GL_COPY_WRITE_BUFFER, 0, 0, SegmentBytes(used));
    }
    glDeleteBuffers(1, &buffer);
    buffer = larger;
    capacity = grown;
}

void TrailPool::EndFrame(std::uint64_t frame) {
    shownSegments = 0;
    for (auto it = ribbons.begin(); it != ribbons.end();) {
        Ribbon& ribbon = it->second;
        if (ribbon.frame != frame || ribbon.owner.expired()) {
            Free(ribbon);
            it = ribbons.erase(it);
            continue;
        }
        // The count changes only in this method, so IsEmpty and Draw see a new trail once EndFrame
        // has run.
        shownSegments += ribbon.writtenEnd - ribbon.writtenBegin;
        ++it;
    }
}

Vec3 TrailPool::GetCentre() const {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    std::size_t points = 0;
    for (const auto& [key, ribbon] : ribbons) {
        x += ribbon.sumX;
        y += ribbon.sumY;
        z += ribbon.sumZ;
        points += ribbon.path.size() - ribbon.head;
    }
    const double n = static_cast<double>(std::max<std::size_t>(points, 1));
    return {static_cast<float>(x / n), static_cast<float>(y / n), static_cast<float>(z / n)};
}

void TrailPool::Draw() const {
    if (shownSegments == 0) {
        return;
    }
    glBindVertexArray(vertexArray);
    // The attribute pointers are set on each draw because Reserve may have replaced the buffer,
    // and a vertex array keeps pointing at the one bound when they were set.
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    constexpr auto STRIDE = static_cast<GLsizei>(sizeof(RibbonVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, STRIDE,
                          reinterpret_cast<const void*>(offsetof(RibbonVertex, point)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, STRIDE,
                          reinterpret_cast<const void*>(offsetof(RibbonVertex, tangent)));
    glEnableVertexAttribArray(2);
    // Reads side and halfWidth together as one two-float attribute, so the two must stay adjacent
    // in RibbonVertex.
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, STRIDE,
                          reinterpret_cast<const void*>(offsetof(RibbonVertex, side)));
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(used * VERTICES_PER_SEGMENT));
    glBindVertexArray(0);
}

}  // namespace gfx
