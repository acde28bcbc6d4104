/*
 * Builds the extension loader's tables with macros. For each extension with functions, an array
 * pairs each function name with the address of the pointer variable that will receive it.
 * knownExtensions ties each extension's name, flag, required extension string and that array
 * together. Extensions with no functions carry a null array and a count of zero.
 * requestedExtensions is a separate list of names. Both counts come from std::size, so adding an
 * entry needs no other edit.
 */
#include "app/ExtensionTable.h"

#include "app/Extensions.h"

#include <iterator>

namespace {

// Turns one (type, name) item of an extension's list into a {"name", &name} pair: the string to
// look up and the variable that receives the address. The type is not used here.
#define ENTRY_POINT(type, name) {#name, &name},
// Expands the extension's own list macro, ext##_ENTRY_POINTS, with ENTRY_POINT into an array named
// ext_entryPoints. FUNCTIONS below looks for that same name, so every FUNCTIONS entry needs a
// matching line here.
#define ENTRY_POINTS(ext) const ExtensionEntryPoint ext##_entryPoints[] = {ext##_ENTRY_POINTS(ENTRY_POINT)};

// For example, this line defines GL_ARB_window_pos_entryPoints with one pair per item of
// GL_ARB_window_pos_ENTRY_POINTS. These arrays sit in an unnamed namespace, so other files reach
// them only through knownExtensions.
ENTRY_POINTS(GL_ARB_window_pos)
ENTRY_POINTS(GL_ARB_multisample)
ENTRY_POINTS(GL_ARB_multitexture)
ENTRY_POINTS(GL_ARB_texture_compression)
ENTRY_POINTS(GL_ARB_vertex_blend)
ENTRY_POINTS(GL_ARB_transpose_matrix)
ENTRY_POINTS(GL_ARB_vertex_program)
ENTRY_POINTS(GL_ARB_fragment_program)
ENTRY_POINTS(GL_EXT_vertex_array)
ENTRY_POINTS(GL_EXT_compiled_vertex_array)
ENTRY_POINTS(GL_EXT_texture_object)
ENTRY_POINTS(GL_EXT_fog_coord)
ENTRY_POINTS(GL_EXT_secondary_color)
ENTRY_POINTS(GL_EXT_draw_range_elements)
ENTRY_POINTS(GL_EXT_multi_draw_arrays)
ENTRY_POINTS(GL_EXT_texture3D)
ENTRY_POINTS(GL_EXT_point_parameters)
ENTRY_POINTS(GL_ARB_point_parameters)
ENTRY_POINTS(GL_EXT_vertex_shader)
ENTRY_POINTS(GL_EXT_blend_minmax)
ENTRY_POINTS(GL_EXT_blend_func_separate)
ENTRY_POINTS(GL_EXT_stencil_two_side)
ENTRY_POINTS(GL_EXT_blend_color)
ENTRY_POINTS(GL_ATI_envmap_bumpmap)
ENTRY_POINTS(GL_ATI_fragment_shader)
ENTRY_POINTS(GL_ATI_vertex_array_object)
ENTRY_POINTS(GL_ATI_element_array)
ENTRY_POINTS(GL_ATI_vertex_attrib_array_object)
ENTRY_POINTS(GL_ATI_pn_triangles)
ENTRY_POINTS(GL_ATI_vertex_streams)
ENTRY_POINTS(GL_ATI_separate_stencil)
ENTRY_POINTS(GL_ATI_draw_buffers)
ENTRY_POINTS(GL_NV_occlusion_query)
ENTRY_POINTS(GL_SGIS_multitexture)
ENTRY_POINTS(GL_WIN_swap_hint)
ENTRY_POINTS(GL_KTX_buffer_region)
ENTRY_POINTS(WGL_EXT_extensions_string)
ENTRY_POINTS(WGL_EXT_swap_control)
ENTRY_POINTS(WGL_ARB_pixel_format)
ENTRY_POINTS(WGL_ARB_make_current_read)
ENTRY_POINTS(WGL_ARB_pbuffer)
ENTRY_POINTS(WGL_ARB_render_texture)
ENTRY_POINTS(GL_ARB_vertex_buffer_object)

// Fetched to see that the WGL extension string can be read; nothing is kept.
const ExtensionEntryPoint WGL_ARB_extensions_string_entryPoints[] = {{"wglGetExtensionsStringARB", nullptr}};

#undef ENTRY_POINTS
#undef ENTRY_POINT

} // namespace

// Fills a KnownExtension with the stringized name, the address of the extension's flag, the string
// that must list it, and its entry-point array with a count from std::size. For example,
// FUNCTIONS(WGL_EXT_swap_control, WGL) points at WGL_EXT_swap_control_Flag and
// WGL_EXT_swap_control_entryPoints.
#define FUNCTIONS(ext, string) \
    {#ext, &ext##_Flag, ExtensionString::string, ext##_entryPoints, int(std::size(ext##_entryPoints))}
// The same record for an extension with no functions: a flag only, a null array and a count of
// zero. The zero count keeps any loop over the entry points from reading the null pointer.
#define FLAG_ONLY(ext, string) {#ext, &ext##_Flag, ExtensionString::string, nullptr, 0}

// The order here is the order in which loadExtension tests the extensions. The two
// extension-string entries use NoString, so only their entry points decide them.
// WGL_ARB_extensions_string uses the hand-written array whose one pointer is null, so its address
// is fetched but not stored.
const KnownExtension knownExtensions[] = {
    FUNCTIONS(GL_ARB_window_pos, GL),
    FUNCTIONS(GL_ARB_multisample, GL),
    FUNCTIONS(GL_ARB_multitexture, GL),
    FUNCTIONS(GL_ARB_texture_compression, GL),
    FUNCTIONS(GL_ARB_vertex_blend, GL),
    FUNCTIONS(GL_ARB_transpose_matrix, GL),
    FUNCTIONS(GL_ARB_vertex_program, GL),
    FUNCTIONS(GL_ARB_fragment_program, GL),
    FLAG_ONLY(GL_ARB_depth_texture, GL),
    FLAG_ONLY(GL_ARB_shadow, GL),
    FLAG_ONLY(GL_ARB_shadow_ambient, GL),
    FLAG_ONLY(GL_ARB_texture_border_clamp, GL),
    FLAG_ONLY(GL_ARB_texture_cube_map, GL),
    FLAG_ONLY(GL_ARB_texture_env_add, GL),
    FLAG_ONLY(GL_ARB_texture_env_combine, GL),
    FLAG_ONLY(GL_ARB_texture_env_crossbar, GL),
    FLAG_ONLY(GL_ARB_texture_env_dot3, GL),
    FUNCTIONS(GL_EXT_vertex_array, GL),
    FUNCTIONS(GL_EXT_compiled_vertex_array, GL),
    FUNCTIONS(GL_EXT_texture_object, GL),
    FUNCTIONS(GL_EXT_fog_coord, GL),
    FUNCTIONS(GL_EXT_secondary_color, GL),
    FUNCTIONS(GL_EXT_draw_range_elements, GL),
    FUNCTIONS(GL_EXT_multi_draw_arrays, GL),
    FUNCTIONS(GL_EXT_texture3D, GL),
    FUNCTIONS(GL_EXT_point_parameters, GL),
    FUNCTIONS(GL_ARB_point_parameters, GL),
    FUNCTIONS(GL_EXT_vertex_shader, GL),
    FUNCTIONS(GL_EXT_blend_minmax, GL),
    FUNCTIONS(GL_EXT_blend_func_separate, GL),
    FLAG_ONLY(GL_EXT_abgr, GL),
    FLAG_ONLY(GL_EXT_bgra, GL),
    FLAG_ONLY(GL_EXT_blend_subtract, GL),
    FLAG_ONLY(GL_EXT_clip_volume_hint, GL),
    FLAG_ONLY(GL_EXT_packed_pixels, GL),
    FLAG_ONLY(GL_EXT_rescale_normal, GL),
    FLAG_ONLY(GL_EXT_separate_specular_color, GL),
    FLAG_ONLY(GL_EXT_texgen_reflection, GL),
    FLAG_ONLY(GL_EXT_texture_cube_map, GL),
    FLAG_ONLY(GL_EXT_texture_compression_s3tc, GL),
    FLAG_ONLY(GL_EXT_texture_edge_clamp, GL),
    FLAG_ONLY(GL_EXT_texture_env_add, GL),
    FLAG_ONLY(GL_EXT_texture_env_combine, GL),
    FLAG_ONLY(GL_EXT_texture_env_dot3, GL),
    FLAG_ONLY(GL_EXT_texture_filter_anisotropic, GL),
    FLAG_ONLY(GL_EXT_stencil_wrap, GL),
    FUNCTIONS(GL_EXT_stencil_two_side, GL),
    FUNCTIONS(GL_EXT_blend_color, GL),
    FLAG_ONLY(GL_EXT_texture_rectangle, GL),
    FUNCTIONS(GL_ATI_envmap_bumpmap, GL),
    FUNCTIONS(GL_ATI_fragment_shader, GL),
    FUNCTIONS(GL_ATI_vertex_array_object, GL),
    FUNCTIONS(GL_ATI_element_array, GL),
    FUNCTIONS(GL_ATI_vertex_attrib_array_object, GL),
    FUNCTIONS(GL_ATI_pn_triangles, GL),
    FUNCTIONS(GL_ATI_vertex_streams, GL),
    FUNCTIONS(GL_ATI_separate_stencil, GL),
    FUNCTIONS(GL_ATI_draw_buffers, GL),
    FLAG_ONLY(GL_ATI_texture_mirror_once, GL),
    FLAG_ONLY(GL_ATI_texture_float, GL),
    FLAG_ONLY(GL_ATI_texture_env_combine3, GL),
    FLAG_ONLY(GL_ATIX_texture_env_route, GL),
    FLAG_ONLY(GL_ATIX_vertex_shader_output_point_size, GL),
    FLAG_ONLY(GL_NV_texgen_reflection, GL),
    FLAG_ONLY(GL_NV_blend_square, GL),
    FUNCTIONS(GL_NV_occlusion_query, GL),
    FLAG_ONLY(GL_HP_occlusion_test, GL),
    FLAG_ONLY(GL_S3_s3tc, GL),
    FLAG_ONLY(GL_SGI_texture_edge_clamp, GL),
    FLAG_ONLY(GL_SGIS_generate_mipmap, GL),
    FLAG_ONLY(GL_SGIS_texture_border_clamp, GL),
    FLAG_ONLY(GL_SGIS_texture_lod, GL),
    FUNCTIONS(GL_SGIS_multitexture, GL),
    FUNCTIONS(GL_WIN_swap_hint, GL),
    FUNCTIONS(GL_KTX_buffer_region, GL),
    FUNCTIONS(WGL_ARB_extensions_string, NoString),
    FUNCTIONS(WGL_EXT_extensions_string, NoString),
    FUNCTIONS(WGL_EXT_swap_control, WGL),
    FUNCTIONS(WGL_ARB_pixel_format, WGL),
    FUNCTIONS(WGL_ARB_make_current_read, WGL),
    FUNCTIONS(WGL_ARB_pbuffer, WGL),
    FUNCTIONS(WGL_ARB_render_texture, WGL),
    FLAG_ONLY(WGL_ARB_multisample, WGL),
    FLAG_ONLY(WGL_ATI_pixel_format_float, WGL),
    FUNCTIONS(GL_ARB_vertex_buffer_object, GL),
    FLAG_ONLY(GL_NV_texture_rectangle, GL),
    FLAG_ONLY(GL_ARB_point_sprite, GL),
    FLAG_ONLY(GL_SGI_color_matrix, GL),
    FLAG_ONLY(GL_EXT_shadow_funcs, GL),
};

#undef FLAG_ONLY
#undef FUNCTIONS

// Computed here, where the array's size is known; other files see only the extern declaration and
// must use this count.
const int knownExtensionCount = int(std::size(knownExtensions));

// GL_EXT_texture_edge_clamp stands in it twice; four names are not known
// extensions and are looked up in the extension strings only.
const char* const requestedExtensions[] = {
    "WGL_ARB_extensions_string",
    "WGL_ARB_make_current_read",
    "WGL_ARB_multisample",
    "WGL_ARB_pbuffer",
    "WGL_ARB_pixel_format",
    "WGL_ARB_render_texture",
    "WGL_ATI_pixel_format_float",
    "WGL_EXT_extensions_string",
    "WGL_EXT_swap_control",
    "GL_ARB_multitexture",
    "GL_ARB_transpose_matrix",
    "GL_ARB_multisample",
    "GL_ARB_texture_env_add",
    "GL_ARB_texture_cube_map",
    "GL_ARB_texture_compression",
    "GL_ARB_texture_border_clamp",
    "GL_ARB_point_parameters",
    "GL_ARB_vertex_blend",
    "GL_ARB_texture_env_combine",
    "GL_ARB_texture_env_crossbar",
    "GL_ARB_texture_env_dot3",
    "GL_ARB_texture_mirrored_repeat",
    "GL_ARB_depth_texture",
    "GL_ARB_shadow",
    "GL_ARB_shadow_ambient",
    "GL_ARB_window_pos",
    "GL_ARB_vertex_program",
    "GL_ARB_fragment_program",
    "GL_ARB_vertex_buffer_object",
    "GL_ARB_point_sprite",
    "GL_EXT_compiled_vertex_array",
    "GL_EXT_draw_range_elements",
    "GL_EXT_blend_minmax",
    "GL_EXT_blend_func_subtract",
    "GL_EXT_blend_subtract",
    "GL_EXT_blend_color",
    "GL_EXT_fog_coord",
    "GL_EXT_multi_draw_arrays",
    "GL_EXT_packed_pixels",
    "GL_EXT_point_parameters",
    "GL_EXT_rescale_normal",
    "GL_EXT_secondary_color",
    "GL_EXT_separate_specular_color",
    "GL_EXT_stencil_wrap",
    "GL_EXT_texgen_reflection",
    "GL_EXT_texture3D",
    "GL_EXT_texture_compression_s3tc",
    "GL_EXT_texture_cube_map",
    "GL_EXT_texture_edge_clamp",
    "GL_EXT_texture_env_combine",
    "GL_EXT_texture_env_dot3",
    "GL_EXT_texture_filter_anisotropic",
    "GL_EXT_texture_lod_bias",
    "GL_EXT_texture_object",
    "GL_EXT_texture_rectangle",
    "GL_NV_texture_rectangle",
    "GL_EXT_vertex_array",
    "GL_EXT_vertex_shader",
    "GL_EXT_stencil_two_side",
    "GL_EXT_shadow_funcs",
    "GL_ATI_separate_stencil",
    "GL_ATI_vertex_streams",
    "GL_ATI_envmap_bumpmap",
    "GL_ATI_vertex_array_object",
    "GL_ATI_element_array",
    "GL_ATI_fragment_shader",
    "GL_HP_occlusion_test",
    "GL_NV_texgen_reflection",
    "GL_NV_blend_square",
    "GL_NV_occlusion_query",
    "GL_SGI_color_matrix",
    "GL_SGIS_texture_edge_clamp",
    "GL_SGIS_texture_border_clamp",
    "GL_SGIS_texture_lod",
    "GL_SGIS_generate_mipmap",
    "GL_EXT_texture_edge_clamp",
};

// Counted from the array as written, so both copies of GL_EXT_texture_edge_clamp are included in
// it.
const int requestedExtensionCount = int(std::size(requestedExtensions));
