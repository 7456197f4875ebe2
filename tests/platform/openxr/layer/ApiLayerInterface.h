/*
 * Gives the data layouts through which the OpenXR loader and an API layer find each other. The
 * loader first passes an XrNegotiateLoaderInfo with the versions it accepts, and the layer answers
 * in an XrNegotiateApiLayerRequest with its two entry points. To create an instance, the loader
 * then calls the layer's create function with an XrApiLayerCreateInfo, whose list of
 * XrApiLayerNextInfo nodes leads down to the runtime. Both sides are built separately, so field
 * order, types and enum values must stay exactly as they are.
 */
#pragma once

// The OpenXR loader's negotiation interface with an API layer, as the loader documentation defines it.
// The installed OpenXR development package does not ship this header.

#include <openxr/openxr.h>

#include <cstddef>
#include <cstdint>

extern "C" {

// Each struct below starts with one of these as its tag, so the reader can tell what it was handed
// before using the rest. The large last value makes the enum at least 32 bits wide.
enum XrLoaderInterfaceStructs {
    XR_LOADER_INTERFACE_STRUCT_UNINTIALIZED = 0,
    XR_LOADER_INTERFACE_STRUCT_LOADER_INFO,
    XR_LOADER_INTERFACE_STRUCT_API_LAYER_REQUEST,
    XR_LOADER_INTERFACE_STRUCT_RUNTIME_REQUEST,
    XR_LOADER_INTERFACE_STRUCT_API_LAYER_CREATE_INFO,
    XR_LOADER_INTERFACE_STRUCT_API_LAYER_NEXT_INFO,
    XR_LOADER_INTERFACE_STRUCTS_MAX_ENUM = 0x7FFFFFFF
};

constexpr uint32_t XR_LOADER_INFO_STRUCT_VERSION = 1;
constexpr uint32_t XR_API_LAYER_INFO_STRUCT_VERSION = 1;
constexpr uint32_t XR_API_LAYER_CREATE_INFO_STRUCT_VERSION = 1;
constexpr uint32_t XR_API_LAYER_NEXT_INFO_STRUCT_VERSION = 1;
constexpr uint32_t XR_CURRENT_LOADER_API_LAYER_VERSION = 1;
constexpr std::size_t XR_API_LAYER_MAX_SETTINGS_PATH_SIZE = 512;

struct XrNegotiateLoaderInfo {
    XrLoaderInterfaceStructs structType;
    uint32_t structVersion;
    size_t structSize;
    uint32_t minInterfaceVersion;
    uint32_t maxInterfaceVersion;
    XrVersion minApiVersion;
    XrVersion maxApiVersion;
};

// Declared ahead because the function type below takes a pointer to it, while the full struct
// needs that function type through its list of nodes.
struct XrApiLayerCreateInfo;
typedef XrResult(XRAPI_PTR* PFN_xrCreateApiLayerInstance)(const XrInstanceCreateInfo* info,
                                                          const XrApiLayerCreateInfo* apiLayerInfo,
                                                          XrInstance* instance);

struct XrNegotiateApiLayerRequest {
    XrLoaderInterfaceStructs structType;
    uint32_t structVersion;
    size_t structSize;
    uint32_t layerInterfaceVersion;
    XrVersion layerApiVersion;
    PFN_xrGetInstanceProcAddr getInstanceProcAddr;
    PFN_xrCreateApiLayerInstance createApiLayerInstance;
};

// One link of the call chain. A layer finds its own name in the first node, calls down through
// that node's two pointers and hands on the list from the next node.
struct XrApiLayerNextInfo {
    XrLoaderInterfaceStructs structType;
    uint32_t structVersion;
    size_t structSize;
    char layerName[XR_MAX_API_LAYER_NAME_SIZE];
    PFN_xrGetInstanceProcAddr nextGetInstanceProcAddr;
    PFN_xrCreateApiLayerInstance nextCreateApiLayerInstance;
    XrApiLayerNextInfo* next;
};

struct XrApiLayerCreateInfo {
    XrLoaderInterfaceStructs structType;
    uint32_t structVersion;
    size_t structSize;
    void* loaderInstance;
    char settings_file_location[XR_API_LAYER_MAX_SETTINGS_PATH_SIZE];
    XrApiLayerNextInfo* nextInfo;
};

}  // extern "C"
