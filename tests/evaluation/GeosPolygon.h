#pragma once

#include <geos_c.h>

#include <string>

namespace roomevac {

/// A WKT text read back with GEOS, as the analysis tools read it: whether it is one valid polygon, its
/// area and its holes.
class GeosPolygon {
public:
    explicit GeosPolygon(const std::string& wkt) : context(GEOS_init_r()) {
        GEOSWKTReader* reader = GEOSWKTReader_create_r(context);
        geometry = GEOSWKTReader_read_r(context, reader, wkt.c_str());
        GEOSWKTReader_destroy_r(context, reader);
    }
    ~GeosPolygon() {
        if (geometry != nullptr) {
            GEOSGeom_destroy_r(context, geometry);
        }
        GEOS_finish_r(context);
    }
    GeosPolygon(const GeosPolygon&) = delete;
    GeosPolygon& operator=(const GeosPolygon&) = delete;

    /// A single polygon that GEOSisValid accepts, with an area and simple rings.
    [[nodiscard]] bool Valid() const {
        return geometry != nullptr && GEOSGeomTypeId_r(context, geometry) == GEOS_POLYGON &&
               GEOSisValid_r(context, geometry) == 1 && GEOSisSimple_r(context, geometry) == 1 &&
               Area() > 0.0;
    }
    [[nodiscard]] double Area() const {
        double area = 0.0;
        if (geometry != nullptr) {
            GEOSArea_r(context, geometry, &area);
        }
        return area;
    }
    [[nodiscard]] int Holes() const {
        return geometry != nullptr ? GEOSGetNumInteriorRings_r(context, geometry) : -1;
    }
    /// Whether the point (x, y) lies inside the polygon or on its boundary.
    [[nodiscard]] bool Covers(double x, double y) const {
        GEOSGeometry* point = GEOSGeom_createPointFromXY_r(context, x, y);
        const bool covers = geometry != nullptr && GEOSCovers_r(context, geometry, point) == 1;
        GEOSGeom_destroy_r(context, point);
        return covers;
    }

private:
    GEOSContextHandle_t context;
    GEOSGeometry* geometry = nullptr;
};

}  // namespace roomevac
