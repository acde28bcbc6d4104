/*
 * Declares pointer types the GL header lacks and lists each extension's entry points as X-macros.
 * It expands those lists into one null inline pointer per function in namespace glext, and
 * declares one inline byte flag per extension. Because these are inline variables, every file that
 * includes this header shares one object per name. loadExtension sets flags and pointers through
 * the extension table, and resetExtensions clears them. ALL_ENTRY_POINTS expands each pointer
 * once, so the program functions that two extensions share are not defined twice. ExtensionSource
 * lets a test replace the extension strings and the address lookup.
 */
#pragma once

// The OpenGL and WGL extensions the program knows: one flag per extension
// (0 until loaded) and one pointer per entry point (null until fetched).
// Test a flag before calling through one of its extension's pointers.

#include "platform/GLContext.h"
#include "platform/PBuffer.h"

#include <GL/gl.h>
#include <GL/glext.h>

// --- Pointer types that the OpenGL header does not carry ---------------------

// GL_SGIS_multitexture
typedef void(APIENTRYP PFNGLSELECTTEXTURESGISPROC)(GLenum target);
// The three Select types share one shape: a single texture enum and no result. They stay separate
// typedefs so each pointer in the SGIS list has its own named type.
typedef void(APIENTRYP PFNGLSELECTTEXTURETRANSFORMSGISPROC)(GLenum target);
typedef void(APIENTRYP PFNGLSELECTTEXTURECOORDSETSGISPROC)(GLenum target);
// The MultiTexCoord types follow one pattern. The digit is how many coordinates follow the target
// (s, then t, r, q), and the letter is their scalar type (d, f, i or s). A trailing v replaces the
// scalars with one const pointer to that type.
typedef void(APIENTRYP PFNGLMULTITEXCOORD1DSGISPROC)(GLenum target, GLdouble s);
typedef void(APIENTRYP PFNGLMULTITEXCOORD1DVSGISPROC)(GLenum target, const GLdouble* v);
typedef void(APIENTRYP PFNGLMULTITEXCOORD1FSGISPROC)(GLenum target, GLfloat s);
typedef void(APIENTRYP PFNGLMULTITEXCOORD1FVSGISPROC)(GLenum target, const GLfloat* v);
typedef void(APIENTRYP PFNGLMULTITEXCOORD1ISGISPROC)(GLenum target, GLint s);
typedef void(APIENTRYP PFNGLMULTITEXCOORD1IVSGISPROC)(GLenum target, const GLint* v);
typedef void(APIENTRYP PFNGLMULTITEXCOORD1SSGISPROC)(GLenum target, GLshort s);
typedef void(APIENTRYP PFNGLMULTITEXCOORD1SVSGISPROC)(GLenum target, const GLshort* v);
// In the two-coordinate forms, the vector types keep the single-pointer shape, so the element
// count lives only in the name.
typedef void(APIENTRYP PFNGLMULTITEXCOORD2DSGISPROC)(GLenum target, GLdouble s, GLdouble t);
typedef void(APIENTRYP PFNGLMULTITEXCOORD2DVSGISPROC)(GLenum target, const GLdouble* v);
typedef void(APIENTRYP PFNGLMULTITEXCOORD2FSGISPROC)(GLenum target, GLfloat s, GLfloat t);
typedef void(APIENTRYP PFNGLMULTITEXCOORD2FVSGISPROC)(GLenum target, const GLfloat* v);
typedef void(APIENTRYP PFNGLMULTITEXCOORD2ISGISPROC)(GLenum target, GLint s, GLint t);
typedef void(APIENTRYP PFNGLMULTITEXCOORD2IVSGISPROC)(GLenum target, const GLint* v);
typedef void(APIENTRYP PFNGLMULTITEXCOORD2SSGISPROC)(GLenum target, GLshort s, GLshort t);
typedef void(APIENTRYP PFNGLMULTITEXCOORD2SVSGISPROC)(GLenum target, const GLshort* v);
// The three- and four-coordinate forms add r, then q, after t, and follow the same scalar and
// vector split.
typedef void(APIENTRYP PFNGLMULTITEXCOORD3DSGISPROC)(GLenum target, GLdouble s, GLdouble t, GLdouble r);
typedef void(APIENTRYP PFNGLMULTITEXCOORD3DVSGISPROC)(GLenum target, const GLdouble* v);
typedef void(APIENTRYP PFNGLMULTITEXCOORD3FSGISPROC)(GLenum target, GLfloat s, GLfloat t, GLfloat r);
typedef void(APIENTRYP PFNGLMULTITEXCOORD3FVSGISPROC)(GLenum target, const GLfloat* v);
typedef void(APIENTRYP PFNGLMULTITEXCOORD3ISGISPROC)(GLenum target, GLint s, GLint t, GLint r);
typedef void(APIENTRYP PFNGLMULTITEXCOORD3IVSGISPROC)(GLenum target, const GLint* v);
typedef void(APIENTRYP PFNGLMULTITEXCOORD3SSGISPROC)(GLenum target, GLshort s, GLshort t, GLshort r);
typedef void(APIENTRYP PFNGLMULTITEXCOORD3SVSGISPROC)(GLenum target, const GLshort* v);
typedef void(APIENTRYP PFNGLMULTITEXCOORD4DSGISPROC)(GLenum target, GLdouble s, GLdouble t, GLdouble r, GLdouble q);
typedef void(APIENTRYP PFNGLMULTITEXCOORD4DVSGISPROC)(GLenum target, const GLdouble* v);
typedef void(APIENTRYP PFNGLMULTITEXCOORD4FSGISPROC)(GLenum target, GLfloat s, GLfloat t, GLfloat r, GLfloat q);
typedef void(APIENTRYP PFNGLMULTITEXCOORD4FVSGISPROC)(GLenum target, const GLfloat* v);
typedef void(APIENTRYP PFNGLMULTITEXCOORD4ISGISPROC)(GLenum target, GLint s, GLint t, GLint r, GLint q);
typedef void(APIENTRYP PFNGLMULTITEXCOORD4IVSGISPROC)(GLenum target, const GLint* v);
typedef void(APIENTRYP PFNGLMULTITEXCOORD4SSGISPROC)(GLenum target, GLshort s, GLshort t, GLshort r, GLshort q);
typedef void(APIENTRYP PFNGLMULTITEXCOORD4SVSGISPROC)(GLenum target, const GLshort* v);
// The MTexCoord types repeat the MultiTexCoord signatures one for one under a second set of names.
// Both sets appear in GL_SGIS_multitexture_ENTRY_POINTS, so each name needs its own typedef.
typedef void(APIENTRYP PFNGLMTEXCOORD1DSGISPROC)(GLenum target, GLdouble s);
typedef void(APIENTRYP PFNGLMTEXCOORD1DVSGISPROC)(GLenum target, const GLdouble* v);
typedef void(APIENTRYP PFNGLMTEXCOORD1FSGISPROC)(GLenum target, GLfloat s);
typedef void(APIENTRYP PFNGLMTEXCOORD1FVSGISPROC)(GLenum target, const GLfloat* v);
typedef void(APIENTRYP PFNGLMTEXCOORD1ISGISPROC)(GLenum target, GLint s);
typedef void(APIENTRYP PFNGLMTEXCOORD1IVSGISPROC)(GLenum target, const GLint* v);
typedef void(APIENTRYP PFNGLMTEXCOORD1SSGISPROC)(GLenum target, GLshort s);
typedef void(APIENTRYP PFNGLMTEXCOORD1SVSGISPROC)(GLenum target, const GLshort* v);
typedef void(APIENTRYP PFNGLMTEXCOORD2DSGISPROC)(GLenum target, GLdouble s, GLdouble t);
typedef void(APIENTRYP PFNGLMTEXCOORD2DVSGISPROC)(GLenum target, const GLdouble* v);
typedef void(APIENTRYP PFNGLMTEXCOORD2FSGISPROC)(GLenum target, GLfloat s, GLfloat t);
typedef void(APIENTRYP PFNGLMTEXCOORD2FVSGISPROC)(GLenum target, const GLfloat* v);
typedef void(APIENTRYP PFNGLMTEXCOORD2ISGISPROC)(GLenum target, GLint s, GLint t);
typedef void(APIENTRYP PFNGLMTEXCOORD2IVSGISPROC)(GLenum target, const GLint* v);
typedef void(APIENTRYP PFNGLMTEXCOORD2SSGISPROC)(GLenum target, GLshort s, GLshort t);
typedef void(APIENTRYP PFNGLMTEXCOORD2SVSGISPROC)(GLenum target, const GLshort* v);
typedef void(APIENTRYP PFNGLMTEXCOORD3DSGISPROC)(GLenum target, GLdouble s, GLdouble t, GLdouble r);
typedef void(APIENTRYP PFNGLMTEXCOORD3DVSGISPROC)(GLenum target, const GLdouble* v);
typedef void(APIENTRYP PFNGLMTEXCOORD3FSGISPROC)(GLenum target, GLfloat s, GLfloat t, GLfloat r);
typedef void(APIENTRYP PFNGLMTEXCOORD3FVSGISPROC)(GLenum target, const GLfloat* v);
typedef void(APIENTRYP PFNGLMTEXCOORD3ISGISPROC)(GLenum target, GLint s, GLint t, GLint r);
typedef void(APIENTRYP PFNGLMTEXCOORD3IVSGISPROC)(GLenum target, const GLint* v);
typedef void(APIENTRYP PFNGLMTEXCOORD3SSGISPROC)(GLenum target, GLshort s, GLshort t, GLshort r);
typedef void(APIENTRYP PFNGLMTEXCOORD3SVSGISPROC)(GLenum target, const GLshort* v);
typedef void(APIENTRYP PFNGLMTEXCOORD4DSGISPROC)(GLenum target, GLdouble s, GLdouble t, GLdouble r, GLdouble q);
typedef void(APIENTRYP PFNGLMTEXCOORD4DVSGISPROC)(GLenum target, const GLdouble* v);
typedef void(APIENTRYP PFNGLMTEXCOORD4FSGISPROC)(GLenum target, GLfloat s, GLfloat t, GLfloat r, GLfloat q);
typedef void(APIENTRYP PFNGLMTEXCOORD4FVSGISPROC)(GLenum target, const GLfloat* v);
typedef void(APIENTRYP PFNGLMTEXCOORD4ISGISPROC)(GLenum target, GLint s, GLint t, GLint r, GLint q);
typedef void(APIENTRYP PFNGLMTEXCOORD4IVSGISPROC)(GLenum target, const GLint* v);
typedef void(APIENTRYP PFNGLMTEXCOORD4SSGISPROC)(GLenum target, GLshort s, GLshort t, GLshort r, GLshort q);
// Each SGIS typedef is used exactly once, in GL_SGIS_multitexture_ENTRY_POINTS below.
typedef void(APIENTRYP PFNGLMTEXCOORD4SVSGISPROC)(GLenum target, const GLshort* v);

// GL_WIN_swap_hint
typedef void(APIENTRYP PFNGLADDSWAPHINTRECTWINPROC)(GLint x, GLint y, GLsizei width, GLsizei height);

// GL_KTX_buffer_region
typedef GLuint(APIENTRYP PFNGLNEWBUFFERREGIONPROC)(GLenum type);
// The buffer-region types share a GLuint region handle. PFNGLNEWBUFFERREGIONPROC returns one for a
// buffer-type enum, and the delete, read and draw types take it back as their first argument.
typedef void(APIENTRYP PFNGLDELETEBUFFERREGIONPROC)(GLuint region);
typedef void(APIENTRYP PFNGLREADBUFFERREGIONPROC)(GLuint region, GLint x, GLint y, GLsizei width, GLsizei height);
// Draw takes the source rectangle followed by a destination corner (xDest, yDest), so it has two
// more arguments than read.
typedef void(APIENTRYP PFNGLDRAWBUFFERREGIONPROC)(GLuint region, GLint x, GLint y, GLsizei width, GLsizei height,
                                                   GLint xDest, GLint yDest);
// Takes no arguments and returns a GLuint. It is the only region type besides creation that
// returns a value.
typedef GLuint(APIENTRYP PFNGLBUFFERREGIONENABLEDPROC)(void);

// WGL, on the platform layer's device contexts, contexts and pbuffers.
// Results that are BOOL on Win32 are int here (0 false).
typedef const char* (*PFNWGLGETEXTENSIONSSTRINGARBPROC)(platform::DeviceContext* dc);
// These WGL types are plain pointers without APIENTRYP, so no calling convention is written into
// them. The EXT string query takes no device context, unlike the ARB one above, which takes the
// platform layer's DeviceContext.
typedef const char* (*PFNWGLGETEXTENSIONSSTRINGEXTPROC)(void);
// Setting and getting the swap interval both use plain int, with no platform handles involved.
typedef int (*PFNWGLSWAPINTERVALEXTPROC)(int interval);
typedef int (*PFNWGLGETSWAPINTERVALEXTPROC)(void);
// Both pixel-format queries take a device context, a format index, a layer plane, and an attribute
// count with its array. They differ only in whether results are written as int or float.
typedef int (*PFNWGLGETPIXELFORMATATTRIBIVARBPROC)(platform::DeviceContext* dc, int pixelFormat, int layerPlane,
                                                   unsigned int attributeCount, const int* attributes, int* values);
typedef int (*PFNWGLGETPIXELFORMATATTRIBFVARBPROC)(platform::DeviceContext* dc, int pixelFormat, int layerPlane,
                                                   unsigned int attributeCount, const int* attributes, float* values);
// Formats are selected by separate int and float attribute arrays. maxFormats pairs with the
// formats output array, and formatCount is a second output pointer.
typedef int (*PFNWGLCHOOSEPIXELFORMATARBPROC)(platform::DeviceContext* dc, const int* intAttributes,
                                              const float* floatAttributes, unsigned int maxFormats, int* formats,
                                              unsigned int* formatCount);
// Takes draw and read device contexts separately, then the platform RenderContext, all as
// platform-layer pointers.
typedef int (*PFNWGLMAKECONTEXTCURRENTARBPROC)(platform::DeviceContext* drawDC, platform::DeviceContext* readDC,
                                               platform::RenderContext* rc);
// Returns the current read device context as a platform pointer and takes no arguments.
typedef platform::DeviceContext* (*PFNWGLGETCURRENTREADDCARBPROC)(void);
// Creation returns a platform::PBuffer pointer, and every pbuffer and render-texture type below
// takes that pointer first.
typedef platform::PBuffer* (*PFNWGLCREATEPBUFFERARBPROC)(platform::DeviceContext* dc, int pixelFormat, int width,
                                                         int height, const int* attributes);
// Getting and releasing a pbuffer's device context come as a pair: release takes both the PBuffer
// and a DeviceContext.
typedef platform::DeviceContext* (*PFNWGLGETPBUFFERDCARBPROC)(platform::PBuffer* pbuffer);
typedef int (*PFNWGLRELEASEPBUFFERDCARBPROC)(platform::PBuffer* pbuffer, platform::DeviceContext* dc);
typedef int (*PFNWGLDESTROYPBUFFERARBPROC)(platform::PBuffer* pbuffer);
// Query writes one int result through value for the given attribute.
typedef int (*PFNWGLQUERYPBUFFERARBPROC)(platform::PBuffer* pbuffer, int attribute, int* value);
// Bind and release take the pbuffer and an int buffer selector. SetPbufferAttrib passes an
// attribute array with no count, so this signature does not say where that array ends.
typedef int (*PFNWGLBINDTEXIMAGEARBPROC)(platform::PBuffer* pbuffer, int buffer);
typedef int (*PFNWGLRELEASETEXIMAGEARBPROC)(platform::PBuffer* pbuffer, int buffer);
typedef int (*PFNWGLSETPBUFFERATTRIBARBPROC)(platform::PBuffer* pbuffer, const int* attributes);

// --- Entry points of each extension, in fetch order: X(pointer type, name) ---

// The program functions that GL_ARB_vertex_program and GL_ARB_fragment_program
// share: one pointer each, filled by whichever of the two loads.
#define SHARED_PROGRAM_ENTRY_POINTS(X) \
    X(PFNGLPROGRAMSTRINGARBPROC, glProgramStringARB) \
    X(PFNGLBINDPROGRAMARBPROC, glBindProgramARB) \
    X(PFNGLDELETEPROGRAMSARBPROC, glDeleteProgramsARB) \
    X(PFNGLGENPROGRAMSARBPROC, glGenProgramsARB) \
    X(PFNGLPROGRAMENVPARAMETER4DARBPROC, glProgramEnvParameter4dARB) \
    X(PFNGLPROGRAMENVPARAMETER4DVARBPROC, glProgramEnvParameter4dvARB) \
    X(PFNGLPROGRAMENVPARAMETER4FARBPROC, glProgramEnvParameter4fARB) \
    X(PFNGLPROGRAMENVPARAMETER4FVARBPROC, glProgramEnvParameter4fvARB) \
    X(PFNGLPROGRAMLOCALPARAMETER4DARBPROC, glProgramLocalParameter4dARB) \
    X(PFNGLPROGRAMLOCALPARAMETER4DVARBPROC, glProgramLocalParameter4dvARB) \
    X(PFNGLPROGRAMLOCALPARAMETER4FARBPROC, glProgramLocalParameter4fARB) \
    X(PFNGLPROGRAMLOCALPARAMETER4FVARBPROC, glProgramLocalParameter4fvARB) \
    X(PFNGLGETPROGRAMENVPARAMETERDVARBPROC, glGetProgramEnvParameterdvARB) \
    X(PFNGLGETPROGRAMENVPARAMETERFVARBPROC, glGetProgramEnvParameterfvARB) \
    X(PFNGLGETPROGRAMLOCALPARAMETERDVARBPROC, glGetProgramLocalParameterdvARB) \
    X(PFNGLGETPROGRAMLOCALPARAMETERFVARBPROC, glGetProgramLocalParameterfvARB) \
    X(PFNGLGETPROGRAMIVARBPROC, glGetProgramivARB) \
    X(PFNGLGETPROGRAMSTRINGARBPROC, glGetProgramStringARB) \
    X(PFNGLISPROGRAMARBPROC, glIsProgramARB)

// Every list has the same shape: a function-like macro taking X that expands X(type, name) once
// per entry point with no separators. Each X expansion must therefore stand on its own as a
// complete declaration or item, as GLEXT_DECLARE_POINTER's does. Any new consumer must take
// exactly these two arguments in this order.
#define GL_ARB_window_pos_ENTRY_POINTS(X) \
    X(PFNGLWINDOWPOS2DARBPROC, glWindowPos2dARB) \
    X(PFNGLWINDOWPOS2DVARBPROC, glWindowPos2dvARB) \
    X(PFNGLWINDOWPOS2FARBPROC, glWindowPos2fARB) \
    X(PFNGLWINDOWPOS2FVARBPROC, glWindowPos2fvARB) \
    X(PFNGLWINDOWPOS2IARBPROC, glWindowPos2iARB) \
    X(PFNGLWINDOWPOS2IVARBPROC, glWindowPos2ivARB) \
    X(PFNGLWINDOWPOS2SARBPROC, glWindowPos2sARB) \
    X(PFNGLWINDOWPOS2SVARBPROC, glWindowPos2svARB) \
    X(PFNGLWINDOWPOS3DARBPROC, glWindowPos3dARB) \
    X(PFNGLWINDOWPOS3DVARBPROC, glWindowPos3dvARB) \
    X(PFNGLWINDOWPOS3FARBPROC, glWindowPos3fARB) \
    X(PFNGLWINDOWPOS3FVARBPROC, glWindowPos3fvARB) \
    X(PFNGLWINDOWPOS3IARBPROC, glWindowPos3iARB) \
    X(PFNGLWINDOWPOS3IVARBPROC, glWindowPos3ivARB) \
    X(PFNGLWINDOWPOS3SARBPROC, glWindowPos3sARB) \
    X(PFNGLWINDOWPOS3SVARBPROC, glWindowPos3svARB)

// A one-entry list keeps the X form so ALL_ENTRY_POINTS can splice it in like the longer ones.
#define GL_ARB_multisample_ENTRY_POINTS(X) \
    X(PFNGLSAMPLECOVERAGEARBPROC, glSampleCoverageARB)

// These pointer names collide with functions that <GL/gl.h> declares, which is why each is also
// #defined to its glext:: name further down. A name added to this list needs the same treatment.
#define GL_ARB_multitexture_ENTRY_POINTS(X) \
    X(PFNGLACTIVETEXTUREARBPROC, glActiveTextureARB) \
    X(PFNGLCLIENTACTIVETEXTUREARBPROC, glClientActiveTextureARB) \
    X(PFNGLMULTITEXCOORD1DARBPROC, glMultiTexCoord1dARB) \
    X(PFNGLMULTITEXCOORD1DVARBPROC, glMultiTexCoord1dvARB) \
    X(PFNGLMULTITEXCOORD1FARBPROC, glMultiTexCoord1fARB) \
    X(PFNGLMULTITEXCOORD1FVARBPROC, glMultiTexCoord1fvARB) \
    X(PFNGLMULTITEXCOORD1IARBPROC, glMultiTexCoord1iARB) \
    X(PFNGLMULTITEXCOORD1IVARBPROC, glMultiTexCoord1ivARB) \
    X(PFNGLMULTITEXCOORD1SARBPROC, glMultiTexCoord1sARB) \
    X(PFNGLMULTITEXCOORD1SVARBPROC, glMultiTexCoord1svARB) \
    X(PFNGLMULTITEXCOORD2DARBPROC, glMultiTexCoord2dARB) \
    X(PFNGLMULTITEXCOORD2DVARBPROC, glMultiTexCoord2dvARB) \
    X(PFNGLMULTITEXCOORD2FARBPROC, glMultiTexCoord2fARB) \
    X(PFNGLMULTITEXCOORD2FVARBPROC, glMultiTexCoord2fvARB) \
    X(PFNGLMULTITEXCOORD2IARBPROC, glMultiTexCoord2iARB) \
    X(PFNGLMULTITEXCOORD2IVARBPROC, glMultiTexCoord2ivARB) \
    X(PFNGLMULTITEXCOORD2SARBPROC, glMultiTexCoord2sARB) \
    X(PFNGLMULTITEXCOORD2SVARBPROC, glMultiTexCoord2svARB) \
    X(PFNGLMULTITEXCOORD3DARBPROC, glMultiTexCoord3dARB) \
    X(PFNGLMULTITEXCOORD3DVARBPROC, glMultiTexCoord3dvARB) \
    X(PFNGLMULTITEXCOORD3FARBPROC, glMultiTexCoord3fARB) \
    X(PFNGLMULTITEXCOORD3FVARBPROC, glMultiTexCoord3fvARB) \
    X(PFNGLMULTITEXCOORD3IARBPROC, glMultiTexCoord3iARB) \
    X(PFNGLMULTITEXCOORD3IVARBPROC, glMultiTexCoord3ivARB) \
    X(PFNGLMULTITEXCOORD3SARBPROC, glMultiTexCoord3sARB) \
    X(PFNGLMULTITEXCOORD3SVARBPROC, glMultiTexCoord3svARB) \
    X(PFNGLMULTITEXCOORD4DARBPROC, glMultiTexCoord4dARB) \
    X(PFNGLMULTITEXCOORD4DVARBPROC, glMultiTexCoord4dvARB) \
    X(PFNGLMULTITEXCOORD4FARBPROC, glMultiTexCoord4fARB) \
    X(PFNGLMULTITEXCOORD4FVARBPROC, glMultiTexCoord4fvARB) \
    X(PFNGLMULTITEXCOORD4IARBPROC, glMultiTexCoord4iARB) \
    X(PFNGLMULTITEXCOORD4IVARBPROC, glMultiTexCoord4ivARB) \
    X(PFNGLMULTITEXCOORD4SARBPROC, glMultiTexCoord4sARB) \
    X(PFNGLMULTITEXCOORD4SVARBPROC, glMultiTexCoord4svARB)

// The list runs 3D, 2D, 1D. Since the list order is the fetch order and loadExtension stops at the
// first null address, a driver without the 3D function fails this extension before the 2D and 1D
// addresses are requested.
#define GL_ARB_texture_compression_ENTRY_POINTS(X) \
    X(PFNGLCOMPRESSEDTEXIMAGE3DARBPROC, glCompressedTexImage3DARB) \
    X(PFNGLCOMPRESSEDTEXIMAGE2DARBPROC, glCompressedTexImage2DARB) \
    X(PFNGLCOMPRESSEDTEXIMAGE1DARBPROC, glCompressedTexImage1DARB) \
    X(PFNGLCOMPRESSEDTEXSUBIMAGE3DARBPROC, glCompressedTexSubImage3DARB) \
    X(PFNGLCOMPRESSEDTEXSUBIMAGE2DARBPROC, glCompressedTexSubImage2DARB) \
    X(PFNGLCOMPRESSEDTEXSUBIMAGE1DARBPROC, glCompressedTexSubImage1DARB) \
    X(PFNGLGETCOMPRESSEDTEXIMAGEARBPROC, glGetCompressedTexImageARB)

// Weight vector forms for eight scalar types, then glWeightPointerARB and glVertexBlendARB. All
// ten must resolve for the flag to be set.
#define GL_ARB_vertex_blend_ENTRY_POINTS(X) \
    X(PFNGLWEIGHTBVARBPROC, glWeightbvARB) \
    X(PFNGLWEIGHTSVARBPROC, glWeightsvARB) \
    X(PFNGLWEIGHTIVARBPROC, glWeightivARB) \
    X(PFNGLWEIGHTFVARBPROC, glWeightfvARB) \
    X(PFNGLWEIGHTDVARBPROC, glWeightdvARB) \
    X(PFNGLWEIGHTUBVARBPROC, glWeightubvARB) \
    X(PFNGLWEIGHTUSVARBPROC, glWeightusvARB) \
    X(PFNGLWEIGHTUIVARBPROC, glWeightuivARB) \
    X(PFNGLWEIGHTPOINTERARBPROC, glWeightPointerARB) \
    X(PFNGLVERTEXBLENDARBPROC, glVertexBlendARB)

// Load and multiply in float and double variants: four pointers in all.
#define GL_ARB_transpose_matrix_ENTRY_POINTS(X) \
    X(PFNGLLOADTRANSPOSEMATRIXFARBPROC, glLoadTransposeMatrixfARB) \
    X(PFNGLLOADTRANSPOSEMATRIXDARBPROC, glLoadTransposeMatrixdARB) \
    X(PFNGLMULTTRANSPOSEMATRIXFARBPROC, glMultTransposeMatrixfARB) \
    X(PFNGLMULTTRANSPOSEMATRIXDARBPROC, glMultTransposeMatrixdARB)

// The shared program list is spliced in between the attribute-array functions and the attribute
// queries. In fetch order, the shared pointers therefore come after glDisableVertexAttribArrayARB
// and before glGetVertexAttribdvARB.
#define GL_ARB_vertex_program_ENTRY_POINTS(X) \
    X(PFNGLVERTEXATTRIB1DARBPROC, glVertexAttrib1dARB) \
    X(PFNGLVERTEXATTRIB1DVARBPROC, glVertexAttrib1dvARB) \
    X(PFNGLVERTEXATTRIB1FARBPROC, glVertexAttrib1fARB) \
    X(PFNGLVERTEXATTRIB1FVARBPROC, glVertexAttrib1fvARB) \
    X(PFNGLVERTEXATTRIB1SARBPROC, glVertexAttrib1sARB) \
    X(PFNGLVERTEXATTRIB1SVARBPROC, glVertexAttrib1svARB) \
    X(PFNGLVERTEXATTRIB2DARBPROC, glVertexAttrib2dARB) \
    X(PFNGLVERTEXATTRIB2DVARBPROC, glVertexAttrib2dvARB) \
    X(PFNGLVERTEXATTRIB2FARBPROC, glVertexAttrib2fARB) \
    X(PFNGLVERTEXATTRIB2FVARBPROC, glVertexAttrib2fvARB) \
    X(PFNGLVERTEXATTRIB2SARBPROC, glVertexAttrib2sARB) \
    X(PFNGLVERTEXATTRIB2SVARBPROC, glVertexAttrib2svARB) \
    X(PFNGLVERTEXATTRIB3DARBPROC, glVertexAttrib3dARB) \
    X(PFNGLVERTEXATTRIB3DVARBPROC, glVertexAttrib3dvARB) \
    X(PFNGLVERTEXATTRIB3FARBPROC, glVertexAttrib3fARB) \
    X(PFNGLVERTEXATTRIB3FVARBPROC, glVertexAttrib3fvARB) \
    X(PFNGLVERTEXATTRIB3SARBPROC, glVertexAttrib3sARB) \
    X(PFNGLVERTEXATTRIB3SVARBPROC, glVertexAttrib3svARB) \
    X(PFNGLVERTEXATTRIB4NBVARBPROC, glVertexAttrib4NbvARB) \
    X(PFNGLVERTEXATTRIB4NIVARBPROC, glVertexAttrib4NivARB) \
    X(PFNGLVERTEXATTRIB4NSVARBPROC, glVertexAttrib4NsvARB) \
    X(PFNGLVERTEXATTRIB4NUBARBPROC, glVertexAttrib4NubARB) \
    X(PFNGLVERTEXATTRIB4NUBVARBPROC, glVertexAttrib4NubvARB) \
    X(PFNGLVERTEXATTRIB4NUIVARBPROC, glVertexAttrib4NuivARB) \
    X(PFNGLVERTEXATTRIB4NUSVARBPROC, glVertexAttrib4NusvARB) \
    X(PFNGLVERTEXATTRIB4BVARBPROC, glVertexAttrib4bvARB) \
    X(PFNGLVERTEXATTRIB4DARBPROC, glVertexAttrib4dARB) \
    X(PFNGLVERTEXATTRIB4DVARBPROC, glVertexAttrib4dvARB) \
    X(PFNGLVERTEXATTRIB4FARBPROC, glVertexAttrib4fARB) \
    X(PFNGLVERTEXATTRIB4FVARBPROC, glVertexAttrib4fvARB) \
    X(PFNGLVERTEXATTRIB4IVARBPROC, glVertexAttrib4ivARB) \
    X(PFNGLVERTEXATTRIB4SARBPROC, glVertexAttrib4sARB) \
    X(PFNGLVERTEXATTRIB4SVARBPROC, glVertexAttrib4svARB) \
    X(PFNGLVERTEXATTRIB4UBVARBPROC, glVertexAttrib4ubvARB) \
    X(PFNGLVERTEXATTRIB4UIVARBPROC, glVertexAttrib4uivARB) \
    X(PFNGLVERTEXATTRIB4USVARBPROC, glVertexAttrib4usvARB) \
    X(PFNGLVERTEXATTRIBPOINTERARBPROC, glVertexAttribPointerARB) \
    X(PFNGLENABLEVERTEXATTRIBARRAYARBPROC, glEnableVertexAttribArrayARB) \
    X(PFNGLDISABLEVERTEXATTRIBARRAYARBPROC, glDisableVertexAttribArrayARB) \
    SHARED_PROGRAM_ENTRY_POINTS(X) \
    X(PFNGLGETVERTEXATTRIBDVARBPROC, glGetVertexAttribdvARB) \
    X(PFNGLGETVERTEXATTRIBFVARBPROC, glGetVertexAttribfvARB) \
    X(PFNGLGETVERTEXATTRIBIVARBPROC, glGetVertexAttribivARB) \
    X(PFNGLGETVERTEXATTRIBPOINTERVARBPROC, glGetVertexAttribPointervARB)

// Holds nothing but the shared list, and is left out of ALL_ENTRY_POINTS. Expanding it there as
// well would define each shared inline variable twice in this header, which does not compile.
#define GL_ARB_fragment_program_ENTRY_POINTS(X) \
    SHARED_PROGRAM_ENTRY_POINTS(X)

// Nine vertex-array pointers with the EXT suffix, which keeps them apart from the core function
// names the GL header declares.
#define GL_EXT_vertex_array_ENTRY_POINTS(X) \
    X(PFNGLARRAYELEMENTEXTPROC, glArrayElementEXT) \
    X(PFNGLCOLORPOINTEREXTPROC, glColorPointerEXT) \
    X(PFNGLDRAWARRAYSEXTPROC, glDrawArraysEXT) \
    X(PFNGLEDGEFLAGPOINTEREXTPROC, glEdgeFlagPointerEXT) \
    X(PFNGLGETPOINTERVEXTPROC, glGetPointervEXT) \
    X(PFNGLINDEXPOINTEREXTPROC, glIndexPointerEXT) \
    X(PFNGLNORMALPOINTEREXTPROC, glNormalPointerEXT) \
    X(PFNGLTEXCOORDPOINTEREXTPROC, glTexCoordPointerEXT) \
    X(PFNGLVERTEXPOINTEREXTPROC, glVertexPointerEXT)

// Only the lock and unlock pair. Each takes the other's role, so both must resolve together.
#define GL_EXT_compiled_vertex_array_ENTRY_POINTS(X) \
    X(PFNGLLOCKARRAYSEXTPROC, glLockArraysEXT) \
    X(PFNGLUNLOCKARRAYSEXTPROC, glUnlockArraysEXT)

// Six texture-object pointers under EXT names, kept apart from the core texture functions by their
// suffix.
#define GL_EXT_texture_object_ENTRY_POINTS(X) \
    X(PFNGLARETEXTURESRESIDENTEXTPROC, glAreTexturesResidentEXT) \
    X(PFNGLBINDTEXTUREEXTPROC, glBindTextureEXT) \
    X(PFNGLDELETETEXTURESEXTPROC, glDeleteTexturesEXT) \
    X(PFNGLGENTEXTURESEXTPROC, glGenTexturesEXT) \
    X(PFNGLISTEXTUREEXTPROC, glIsTextureEXT) \
    X(PFNGLPRIORITIZETEXTURESEXTPROC, glPrioritizeTexturesEXT)

// Float and double fog-coordinate forms, each scalar and vector, then the array pointer.
#define GL_EXT_fog_coord_ENTRY_POINTS(X) \
    X(PFNGLFOGCOORDFEXTPROC, glFogCoordfEXT) \
    X(PFNGLFOGCOORDFVEXTPROC, glFogCoordfvEXT) \
    X(PFNGLFOGCOORDDEXTPROC, glFogCoorddEXT) \
    X(PFNGLFOGCOORDDVEXTPROC, glFogCoorddvEXT) \
    X(PFNGLFOGCOORDPOINTEREXTPROC, glFogCoordPointerEXT)

// Sixteen scalar and vector secondary-color setters across eight scalar types, plus the array
// pointer: seventeen entries.
#define GL_EXT_secondary_color_ENTRY_POINTS(X) \
    X(PFNGLSECONDARYCOLOR3BEXTPROC, glSecondaryColor3bEXT) \
    X(PFNGLSECONDARYCOLOR3BVEXTPROC, glSecondaryColor3bvEXT) \
    X(PFNGLSECONDARYCOLOR3DEXTPROC, glSecondaryColor3dEXT) \
    X(PFNGLSECONDARYCOLOR3DVEXTPROC, glSecondaryColor3dvEXT) \
    X(PFNGLSECONDARYCOLOR3FEXTPROC, glSecondaryColor3fEXT) \
    X(PFNGLSECONDARYCOLOR3FVEXTPROC, glSecondaryColor3fvEXT) \
    X(PFNGLSECONDARYCOLOR3IEXTPROC, glSecondaryColor3iEXT) \
    X(PFNGLSECONDARYCOLOR3IVEXTPROC, glSecondaryColor3ivEXT) \
    X(PFNGLSECONDARYCOLOR3SEXTPROC, glSecondaryColor3sEXT) \
    X(PFNGLSECONDARYCOLOR3SVEXTPROC, glSecondaryColor3svEXT) \
    X(PFNGLSECONDARYCOLOR3UBEXTPROC, glSecondaryColor3ubEXT) \
    X(PFNGLSECONDARYCOLOR3UBVEXTPROC, glSecondaryColor3ubvEXT) \
    X(PFNGLSECONDARYCOLOR3UIEXTPROC, glSecondaryColor3uiEXT) \
    X(PFNGLSECONDARYCOLOR3UIVEXTPROC, glSecondaryColor3uivEXT) \
    X(PFNGLSECONDARYCOLOR3USEXTPROC, glSecondaryColor3usEXT) \
    X(PFNGLSECONDARYCOLOR3USVEXTPROC, glSecondaryColor3usvEXT) \
    X(PFNGLSECONDARYCOLORPOINTEREXTPROC, glSecondaryColorPointerEXT)

#define GL_EXT_draw_range_elements_ENTRY_POINTS(X) \
    X(PFNGLDRAWRANGEELEMENTSEXTPROC, glDrawRangeElementsEXT)

// Two pointers: one for arrays, one for elements.
#define GL_EXT_multi_draw_arrays_ENTRY_POINTS(X) \
    X(PFNGLMULTIDRAWARRAYSEXTPROC, glMultiDrawArraysEXT) \
    X(PFNGLMULTIDRAWELEMENTSEXTPROC, glMultiDrawElementsEXT)

#define GL_EXT_texture3D_ENTRY_POINTS(X) \
    X(PFNGLTEXIMAGE3DEXTPROC, glTexImage3DEXT) \
    X(PFNGLTEXSUBIMAGE3DEXTPROC, glTexSubImage3DEXT) \
    X(PFNGLCOPYTEXSUBIMAGE3DEXTPROC, glCopyTexSubImage3DEXT)

// The EXT and ARB point-parameter lists use different names. Each extension therefore gets its own
// pair of pointers, guarded by its own flag.
#define GL_EXT_point_parameters_ENTRY_POINTS(X) \
    X(PFNGLPOINTPARAMETERFEXTPROC, glPointParameterfEXT) \
    X(PFNGLPOINTPARAMETERFVEXTPROC, glPointParameterfvEXT)

#define GL_ARB_point_parameters_ENTRY_POINTS(X) \
    X(PFNGLPOINTPARAMETERFARBPROC, glPointParameterfARB) \
    X(PFNGLPOINTPARAMETERFVARBPROC, glPointParameterfvARB)

// Forty-two pointers. Since one missing address fails the whole extension, all of them must
// resolve before GL_EXT_vertex_shader_Flag becomes 1.
#define GL_EXT_vertex_shader_ENTRY_POINTS(X) \
    X(PFNGLBEGINVERTEXSHADEREXTPROC, glBeginVertexShaderEXT) \
    X(PFNGLENDVERTEXSHADEREXTPROC, glEndVertexShaderEXT) \
    X(PFNGLBINDVERTEXSHADEREXTPROC, glBindVertexShaderEXT) \
    X(PFNGLGENVERTEXSHADERSEXTPROC, glGenVertexShadersEXT) \
    X(PFNGLDELETEVERTEXSHADEREXTPROC, glDeleteVertexShaderEXT) \
    X(PFNGLSHADEROP1EXTPROC, glShaderOp1EXT) \
    X(PFNGLSHADEROP2EXTPROC, glShaderOp2EXT) \
    X(PFNGLSHADEROP3EXTPROC, glShaderOp3EXT) \
    X(PFNGLSWIZZLEEXTPROC, glSwizzleEXT) \
    X(PFNGLWRITEMASKEXTPROC, glWriteMaskEXT) \
    X(PFNGLINSERTCOMPONENTEXTPROC, glInsertComponentEXT) \
    X(PFNGLEXTRACTCOMPONENTEXTPROC, glExtractComponentEXT) \
    X(PFNGLGENSYMBOLSEXTPROC, glGenSymbolsEXT) \
    X(PFNGLSETINVARIANTEXTPROC, glSetInvariantEXT) \
    X(PFNGLSETLOCALCONSTANTEXTPROC, glSetLocalConstantEXT) \
    X(PFNGLVARIANTBVEXTPROC, glVariantbvEXT) \
    X(PFNGLVARIANTSVEXTPROC, glVariantsvEXT) \
    X(PFNGLVARIANTIVEXTPROC, glVariantivEXT) \
    X(PFNGLVARIANTFVEXTPROC, glVariantfvEXT) \
    X(PFNGLVARIANTDVEXTPROC, glVariantdvEXT) \
    X(PFNGLVARIANTUBVEXTPROC, glVariantubvEXT) \
    X(PFNGLVARIANTUSVEXTPROC, glVariantusvEXT) \
    X(PFNGLVARIANTUIVEXTPROC, glVariantuivEXT) \
    X(PFNGLVARIANTPOINTEREXTPROC, glVariantPointerEXT) \
    X(PFNGLENABLEVARIANTCLIENTSTATEEXTPROC, glEnableVariantClientStateEXT) \
    X(PFNGLDISABLEVARIANTCLIENTSTATEEXTPROC, glDisableVariantClientStateEXT) \
    X(PFNGLBINDLIGHTPARAMETEREXTPROC, glBindLightParameterEXT) \
    X(PFNGLBINDMATERIALPARAMETEREXTPROC, glBindMaterialParameterEXT) \
    X(PFNGLBINDTEXGENPARAMETEREXTPROC, glBindTexGenParameterEXT) \
    X(PFNGLBINDTEXTUREUNITPARAMETEREXTPROC, glBindTextureUnitParameterEXT) \
    X(PFNGLBINDPARAMETEREXTPROC, glBindParameterEXT) \
    X(PFNGLISVARIANTENABLEDEXTPROC, glIsVariantEnabledEXT) \
    X(PFNGLGETVARIANTBOOLEANVEXTPROC, glGetVariantBooleanvEXT) \
    X(PFNGLGETVARIANTINTEGERVEXTPROC, glGetVariantIntegervEXT) \
    X(PFNGLGETVARIANTFLOATVEXTPROC, glGetVariantFloatvEXT) \
    X(PFNGLGETVARIANTPOINTERVEXTPROC, glGetVariantPointervEXT) \
    X(PFNGLGETINVARIANTBOOLEANVEXTPROC, glGetInvariantBooleanvEXT) \
    X(PFNGLGETINVARIANTINTEGERVEXTPROC, glGetInvariantIntegervEXT) \
    X(PFNGLGETINVARIANTFLOATVEXTPROC, glGetInvariantFloatvEXT) \
    X(PFNGLGETLOCALCONSTANTBOOLEANVEXTPROC, glGetLocalConstantBooleanvEXT) \
    X(PFNGLGETLOCALCONSTANTINTEGERVEXTPROC, glGetLocalConstantIntegervEXT) \
    X(PFNGLGETLOCALCONSTANTFLOATVEXTPROC, glGetLocalConstantFloatvEXT)

// Brings glBlendEquationEXT. GL_EXT_blend_subtract, which has only a flag below, gets no pointer
// of its own.
#define GL_EXT_blend_minmax_ENTRY_POINTS(X) \
    X(PFNGLBLENDEQUATIONEXTPROC, glBlendEquationEXT)

#define GL_EXT_blend_func_separate_ENTRY_POINTS(X) \
    X(PFNGLBLENDFUNCSEPARATEEXTPROC, glBlendFuncSeparateEXT)

#define GL_EXT_stencil_two_side_ENTRY_POINTS(X) \
    X(PFNGLACTIVESTENCILFACEEXTPROC, glActiveStencilFaceEXT)

#define GL_EXT_blend_color_ENTRY_POINTS(X) \
    X(PFNGLBLENDCOLOREXTPROC, glBlendColorEXT)

// Integer and float set and get pairs for the bump-map parameters.
#define GL_ATI_envmap_bumpmap_ENTRY_POINTS(X) \
    X(PFNGLTEXBUMPPARAMETERIVATIPROC, glTexBumpParameterivATI) \
    X(PFNGLTEXBUMPPARAMETERFVATIPROC, glTexBumpParameterfvATI) \
    X(PFNGLGETTEXBUMPPARAMETERIVATIPROC, glGetTexBumpParameterivATI) \
    X(PFNGLGETTEXBUMPPARAMETERFVATIPROC, glGetTexBumpParameterfvATI)

// Fourteen pointers: shader object creation, binding and deletion; begin and end; pass and sample
// setup; color and alpha ops of one to three operands; and the constant setter.
#define GL_ATI_fragment_shader_ENTRY_POINTS(X) \
    X(PFNGLGENFRAGMENTSHADERSATIPROC, glGenFragmentShadersATI) \
    X(PFNGLBINDFRAGMENTSHADERATIPROC, glBindFragmentShaderATI) \
    X(PFNGLDELETEFRAGMENTSHADERATIPROC, glDeleteFragmentShaderATI) \
    X(PFNGLBEGINFRAGMENTSHADERATIPROC, glBeginFragmentShaderATI) \
    X(PFNGLENDFRAGMENTSHADERATIPROC, glEndFragmentShaderATI) \
    X(PFNGLPASSTEXCOORDATIPROC, glPassTexCoordATI) \
    X(PFNGLSAMPLEMAPATIPROC, glSampleMapATI) \
    X(PFNGLCOLORFRAGMENTOP1ATIPROC, glColorFragmentOp1ATI) \
    X(PFNGLCOLORFRAGMENTOP2ATIPROC, glColorFragmentOp2ATI) \
    X(PFNGLCOLORFRAGMENTOP3ATIPROC, glColorFragmentOp3ATI) \
    X(PFNGLALPHAFRAGMENTOP1ATIPROC, glAlphaFragmentOp1ATI) \
    X(PFNGLALPHAFRAGMENTOP2ATIPROC, glAlphaFragmentOp2ATI) \
    X(PFNGLALPHAFRAGMENTOP3ATIPROC, glAlphaFragmentOp3ATI) \
    X(PFNGLSETFRAGMENTSHADERCONSTANTATIPROC, glSetFragmentShaderConstantATI)

// Object-buffer creation, update, queries and release, followed by array and variant-array
// bindings with their float and int queries.
#define GL_ATI_vertex_array_object_ENTRY_POINTS(X) \
    X(PFNGLNEWOBJECTBUFFERATIPROC, glNewObjectBufferATI) \
    X(PFNGLISOBJECTBUFFERATIPROC, glIsObjectBufferATI) \
    X(PFNGLUPDATEOBJECTBUFFERATIPROC, glUpdateObjectBufferATI) \
    X(PFNGLGETOBJECTBUFFERFVATIPROC, glGetObjectBufferfvATI) \
    X(PFNGLGETOBJECTBUFFERIVATIPROC, glGetObjectBufferivATI) \
    X(PFNGLFREEOBJECTBUFFERATIPROC, glFreeObjectBufferATI) \
    X(PFNGLARRAYOBJECTATIPROC, glArrayObjectATI) \
    X(PFNGLGETARRAYOBJECTFVATIPROC, glGetArrayObjectfvATI) \
    X(PFNGLGETARRAYOBJECTIVATIPROC, glGetArrayObjectivATI) \
    X(PFNGLVARIANTARRAYOBJECTATIPROC, glVariantArrayObjectATI) \
    X(PFNGLGETVARIANTARRAYOBJECTFVATIPROC, glGetVariantArrayObjectfvATI) \
    X(PFNGLGETVARIANTARRAYOBJECTIVATIPROC, glGetVariantArrayObjectivATI)

// Element pointer setup and the two element-array draw calls.
#define GL_ATI_element_array_ENTRY_POINTS(X) \
    X(PFNGLELEMENTPOINTERATIPROC, glElementPointerATI) \
    X(PFNGLDRAWELEMENTARRAYATIPROC, glDrawElementArrayATI) \
    X(PFNGLDRAWRANGEELEMENTARRAYATIPROC, glDrawRangeElementArrayATI)

// A binding call followed by its float and int queries.
#define GL_ATI_vertex_attrib_array_object_ENTRY_POINTS(X) \
    X(PFNGLVERTEXATTRIBARRAYOBJECTATIPROC, glVertexAttribArrayObjectATI) \
    X(PFNGLGETVERTEXATTRIBARRAYOBJECTFVATIPROC, glGetVertexAttribArrayObjectfvATI) \
    X(PFNGLGETVERTEXATTRIBARRAYOBJECTIVATIPROC, glGetVertexAttribArrayObjectivATI)

// Integer and float setters only, with no query functions.
#define GL_ATI_pn_triangles_ENTRY_POINTS(X) \
    X(PFNGLPNTRIANGLESIATIPROC, glPNTrianglesiATI) \
    X(PFNGLPNTRIANGLESFATIPROC, glPNTrianglesfATI)

// Thirty-seven pointers: three stream-control functions, then vertex streams for two to four
// components in s, i, f and d with their vector forms, then three-component normal streams that
// add b.
#define GL_ATI_vertex_streams_ENTRY_POINTS(X) \
    X(PFNGLCLIENTACTIVEVERTEXSTREAMATIPROC, glClientActiveVertexStreamATI) \
    X(PFNGLVERTEXBLENDENVIATIPROC, glVertexBlendEnviATI) \
    X(PFNGLVERTEXBLENDENVFATIPROC, glVertexBlendEnvfATI) \
    X(PFNGLVERTEXSTREAM2SATIPROC, glVertexStream2sATI) \
    X(PFNGLVERTEXSTREAM2SVATIPROC, glVertexStream2svATI) \
    X(PFNGLVERTEXSTREAM2IATIPROC, glVertexStream2iATI) \
    X(PFNGLVERTEXSTREAM2IVATIPROC, glVertexStream2ivATI) \
    X(PFNGLVERTEXSTREAM2FATIPROC, glVertexStream2fATI) \
    X(PFNGLVERTEXSTREAM2FVATIPROC, glVertexStream2fvATI) \
    X(PFNGLVERTEXSTREAM2DATIPROC, glVertexStream2dATI) \
    X(PFNGLVERTEXSTREAM2DVATIPROC, glVertexStream2dvATI) \
    X(PFNGLVERTEXSTREAM3SATIPROC, glVertexStream3sATI) \
    X(PFNGLVERTEXSTREAM3SVATIPROC, glVertexStream3svATI) \
    X(PFNGLVERTEXSTREAM3IATIPROC, glVertexStream3iATI) \
    X(PFNGLVERTEXSTREAM3IVATIPROC, glVertexStream3ivATI) \
    X(PFNGLVERTEXSTREAM3FATIPROC, glVertexStream3fATI) \
    X(PFNGLVERTEXSTREAM3FVATIPROC, glVertexStream3fvATI) \
    X(PFNGLVERTEXSTREAM3DATIPROC, glVertexStream3dATI) \
    X(PFNGLVERTEXSTREAM3DVATIPROC, glVertexStream3dvATI) \
    X(PFNGLVERTEXSTREAM4SATIPROC, glVertexStream4sATI) \
    X(PFNGLVERTEXSTREAM4SVATIPROC, glVertexStream4svATI) \
    X(PFNGLVERTEXSTREAM4IATIPROC, glVertexStream4iATI) \
    X(PFNGLVERTEXSTREAM4IVATIPROC, glVertexStream4ivATI) \
    X(PFNGLVERTEXSTREAM4FATIPROC, glVertexStream4fATI) \
    X(PFNGLVERTEXSTREAM4FVATIPROC, glVertexStream4fvATI) \
    X(PFNGLVERTEXSTREAM4DATIPROC, glVertexStream4dATI) \
    X(PFNGLVERTEXSTREAM4DVATIPROC, glVertexStream4dvATI) \
    X(PFNGLNORMALSTREAM3BATIPROC, glNormalStream3bATI) \
    X(PFNGLNORMALSTREAM3BVATIPROC, glNormalStream3bvATI) \
    X(PFNGLNORMALSTREAM3SATIPROC, glNormalStream3sATI) \
    X(PFNGLNORMALSTREAM3SVATIPROC, glNormalStream3svATI) \
    X(PFNGLNORMALSTREAM3IATIPROC, glNormalStream3iATI) \
    X(PFNGLNORMALSTREAM3IVATIPROC, glNormalStream3ivATI) \
    X(PFNGLNORMALSTREAM3FATIPROC, glNormalStream3fATI) \
    X(PFNGLNORMALSTREAM3FVATIPROC, glNormalStream3fvATI) \
    X(PFNGLNORMALSTREAM3DATIPROC, glNormalStream3dATI) \
    X(PFNGLNORMALSTREAM3DVATIPROC, glNormalStream3dvATI)

// Separate stencil op and stencil func setters.
#define GL_ATI_separate_stencil_ENTRY_POINTS(X) \
    X(PFNGLSTENCILOPSEPARATEATIPROC, glStencilOpSeparateATI) \
    X(PFNGLSTENCILFUNCSEPARATEATIPROC, glStencilFuncSeparateATI)

#define GL_ATI_draw_buffers_ENTRY_POINTS(X) \
    X(PFNGLDRAWBUFFERSATIPROC, glDrawBuffersATI)

// Seven occlusion-query pointers, including separate int and unsigned int result queries.
#define GL_NV_occlusion_query_ENTRY_POINTS(X) \
    X(PFNGLGENOCCLUSIONQUERIESNVPROC, glGenOcclusionQueriesNV) \
    X(PFNGLDELETEOCCLUSIONQUERIESNVPROC, glDeleteOcclusionQueriesNV) \
    X(PFNGLISOCCLUSIONQUERYNVPROC, glIsOcclusionQueryNV) \
    X(PFNGLBEGINOCCLUSIONQUERYNVPROC, glBeginOcclusionQueryNV) \
    X(PFNGLENDOCCLUSIONQUERYNVPROC, glEndOcclusionQueryNV) \
    X(PFNGLGETOCCLUSIONQUERYIVNVPROC, glGetOcclusionQueryivNV) \
    X(PFNGLGETOCCLUSIONQUERYUIVNVPROC, glGetOcclusionQueryuivNV)

// Uses the SGIS typedefs from the top of this header: three Select functions, then thirty-two
// MultiTexCoord and thirty-two MTexCoord forms, sixty-seven in all.
#define GL_SGIS_multitexture_ENTRY_POINTS(X) \
    X(PFNGLSELECTTEXTURESGISPROC, glSelectTextureSGIS) \
    X(PFNGLSELECTTEXTURETRANSFORMSGISPROC, glSelectTextureTransformSGIS) \
    X(PFNGLSELECTTEXTURECOORDSETSGISPROC, glSelectTextureCoordSetSGIS) \
    X(PFNGLMULTITEXCOORD1DSGISPROC, glMultiTexCoord1dSGIS) \
    X(PFNGLMULTITEXCOORD1DVSGISPROC, glMultiTexCoord1dvSGIS) \
    X(PFNGLMULTITEXCOORD1FSGISPROC, glMultiTexCoord1fSGIS) \
    X(PFNGLMULTITEXCOORD1FVSGISPROC, glMultiTexCoord1fvSGIS) \
    X(PFNGLMULTITEXCOORD1ISGISPROC, glMultiTexCoord1iSGIS) \
    X(PFNGLMULTITEXCOORD1IVSGISPROC, glMultiTexCoord1ivSGIS) \
    X(PFNGLMULTITEXCOORD1SSGISPROC, glMultiTexCoord1sSGIS) \
    X(PFNGLMULTITEXCOORD1SVSGISPROC, glMultiTexCoord1svSGIS) \
    X(PFNGLMULTITEXCOORD2DSGISPROC, glMultiTexCoord2dSGIS) \
    X(PFNGLMULTITEXCOORD2DVSGISPROC, glMultiTexCoord2dvSGIS) \
    X(PFNGLMULTITEXCOORD2FSGISPROC, glMultiTexCoord2fSGIS) \
    X(PFNGLMULTITEXCOORD2FVSGISPROC, glMultiTexCoord2fvSGIS) \
    X(PFNGLMULTITEXCOORD2ISGISPROC, glMultiTexCoord2iSGIS) \
    X(PFNGLMULTITEXCOORD2IVSGISPROC, glMultiTexCoord2ivSGIS) \
    X(PFNGLMULTITEXCOORD2SSGISPROC, glMultiTexCoord2sSGIS) \
    X(PFNGLMULTITEXCOORD2SVSGISPROC, glMultiTexCoord2svSGIS) \
    X(PFNGLMULTITEXCOORD3DSGISPROC, glMultiTexCoord3dSGIS) \
    X(PFNGLMULTITEXCOORD3DVSGISPROC, glMultiTexCoord3dvSGIS) \
    X(PFNGLMULTITEXCOORD3FSGISPROC, glMultiTexCoord3fSGIS) \
    X(PFNGLMULTITEXCOORD3FVSGISPROC, glMultiTexCoord3fvSGIS) \
    X(PFNGLMULTITEXCOORD3ISGISPROC, glMultiTexCoord3iSGIS) \
    X(PFNGLMULTITEXCOORD3IVSGISPROC, glMultiTexCoord3ivSGIS) \
    X(PFNGLMULTITEXCOORD3SSGISPROC, glMultiTexCoord3sSGIS) \
    X(PFNGLMULTITEXCOORD3SVSGISPROC, glMultiTexCoord3svSGIS) \
    X(PFNGLMULTITEXCOORD4DSGISPROC, glMultiTexCoord4dSGIS) \
    X(PFNGLMULTITEXCOORD4DVSGISPROC, glMultiTexCoord4dvSGIS) \
    X(PFNGLMULTITEXCOORD4FSGISPROC, glMultiTexCoord4fSGIS) \
    X(PFNGLMULTITEXCOORD4FVSGISPROC, glMultiTexCoord4fvSGIS) \
    X(PFNGLMULTITEXCOORD4ISGISPROC, glMultiTexCoord4iSGIS) \
    X(PFNGLMULTITEXCOORD4IVSGISPROC, glMultiTexCoord4ivSGIS) \
    X(PFNGLMULTITEXCOORD4SSGISPROC, glMultiTexCoord4sSGIS) \
    X(PFNGLMULTITEXCOORD4SVSGISPROC, glMultiTexCoord4svSGIS) \
    X(PFNGLMTEXCOORD1DSGISPROC, glMTexCoord1dSGIS) \
    X(PFNGLMTEXCOORD1DVSGISPROC, glMTexCoord1dvSGIS) \
    X(PFNGLMTEXCOORD1FSGISPROC, glMTexCoord1fSGIS) \
    X(PFNGLMTEXCOORD1FVSGISPROC, glMTexCoord1fvSGIS) \
    X(PFNGLMTEXCOORD1ISGISPROC, glMTexCoord1iSGIS) \
    X(PFNGLMTEXCOORD1IVSGISPROC, glMTexCoord1ivSGIS) \
    X(PFNGLMTEXCOORD1SSGISPROC, glMTexCoord1sSGIS) \
    X(PFNGLMTEXCOORD1SVSGISPROC, glMTexCoord1svSGIS) \
    X(PFNGLMTEXCOORD2DSGISPROC, glMTexCoord2dSGIS) \
    X(PFNGLMTEXCOORD2DVSGISPROC, glMTexCoord2dvSGIS) \
    X(PFNGLMTEXCOORD2FSGISPROC, glMTexCoord2fSGIS) \
    X(PFNGLMTEXCOORD2FVSGISPROC, glMTexCoord2fvSGIS) \
    X(PFNGLMTEXCOORD2ISGISPROC, glMTexCoord2iSGIS) \
    X(PFNGLMTEXCOORD2IVSGISPROC, glMTexCoord2ivSGIS) \
    X(PFNGLMTEXCOORD2SSGISPROC, glMTexCoord2sSGIS) \
    X(PFNGLMTEXCOORD2SVSGISPROC, glMTexCoord2svSGIS) \
    X(PFNGLMTEXCOORD3DSGISPROC, glMTexCoord3dSGIS) \
    X(PFNGLMTEXCOORD3DVSGISPROC, glMTexCoord3dvSGIS) \
    X(PFNGLMTEXCOORD3FSGISPROC, glMTexCoord3fSGIS) \
    X(PFNGLMTEXCOORD3FVSGISPROC, glMTexCoord3fvSGIS) \
    X(PFNGLMTEXCOORD3ISGISPROC, glMTexCoord3iSGIS) \
    X(PFNGLMTEXCOORD3IVSGISPROC, glMTexCoord3ivSGIS) \
    X(PFNGLMTEXCOORD3SSGISPROC, glMTexCoord3sSGIS) \
    X(PFNGLMTEXCOORD3SVSGISPROC, glMTexCoord3svSGIS) \
    X(PFNGLMTEXCOORD4DSGISPROC, glMTexCoord4dSGIS) \
    X(PFNGLMTEXCOORD4DVSGISPROC, glMTexCoord4dvSGIS) \
    X(PFNGLMTEXCOORD4FSGISPROC, glMTexCoord4fSGIS) \
    X(PFNGLMTEXCOORD4FVSGISPROC, glMTexCoord4fvSGIS) \
    X(PFNGLMTEXCOORD4ISGISPROC, glMTexCoord4iSGIS) \
    X(PFNGLMTEXCOORD4IVSGISPROC, glMTexCoord4ivSGIS) \
    X(PFNGLMTEXCOORD4SSGISPROC, glMTexCoord4sSGIS) \
    X(PFNGLMTEXCOORD4SVSGISPROC, glMTexCoord4svSGIS)

// Uses the swap-hint typedef declared near the top.
#define GL_WIN_swap_hint_ENTRY_POINTS(X) \
    X(PFNGLADDSWAPHINTRECTWINPROC, glAddSwapHintRectWIN)

// Uses the buffer-region typedefs from the top. These names carry no vendor suffix, unlike the
// other lists.
#define GL_KTX_buffer_region_ENTRY_POINTS(X) \
    X(PFNGLNEWBUFFERREGIONPROC, glNewBufferRegion) \
    X(PFNGLDELETEBUFFERREGIONPROC, glDeleteBufferRegion) \
    X(PFNGLREADBUFFERREGIONPROC, glReadBufferRegion) \
    X(PFNGLDRAWBUFFERREGIONPROC, glDrawBufferRegion) \
    X(PFNGLBUFFERREGIONENABLEDPROC, glBufferRegionEnabled)

// This pointer is separate from ExtensionSource's ARB string function. loadExtension reads the WGL
// string only through the source, never through this pointer.
#define WGL_EXT_extensions_string_ENTRY_POINTS(X) \
    X(PFNWGLGETEXTENSIONSSTRINGEXTPROC, wglGetExtensionsStringEXT)

// Both pointers use the int-returning WGL types declared above.
#define WGL_EXT_swap_control_ENTRY_POINTS(X) \
    X(PFNWGLSWAPINTERVALEXTPROC, wglSwapIntervalEXT) \
    X(PFNWGLGETSWAPINTERVALEXTPROC, wglGetSwapIntervalEXT)

// Pixel-format query and choice pointers, typed with the platform DeviceContext rather than a raw
// window-system handle.
#define WGL_ARB_pixel_format_ENTRY_POINTS(X) \
    X(PFNWGLGETPIXELFORMATATTRIBIVARBPROC, wglGetPixelFormatAttribivARB) \
    X(PFNWGLGETPIXELFORMATATTRIBFVARBPROC, wglGetPixelFormatAttribfvARB) \
    X(PFNWGLCHOOSEPIXELFORMATARBPROC, wglChoosePixelFormatARB)

// Separate draw and read contexts, plus a query for the current read context.
#define WGL_ARB_make_current_read_ENTRY_POINTS(X) \
    X(PFNWGLMAKECONTEXTCURRENTARBPROC, wglMakeContextCurrentARB) \
    X(PFNWGLGETCURRENTREADDCARBPROC, wglGetCurrentReadDCARB)

// Pbuffer lifetime pointers. The render-texture list below works on the same PBuffer handles these
// create.
#define WGL_ARB_pbuffer_ENTRY_POINTS(X) \
    X(PFNWGLCREATEPBUFFERARBPROC, wglCreatePbufferARB) \
    X(PFNWGLGETPBUFFERDCARBPROC, wglGetPbufferDCARB) \
    X(PFNWGLRELEASEPBUFFERDCARBPROC, wglReleasePbufferDCARB) \
    X(PFNWGLDESTROYPBUFFERARBPROC, wglDestroyPbufferARB) \
    X(PFNWGLQUERYPBUFFERARBPROC, wglQueryPbufferARB)

// Every function here takes a PBuffer created through the pbuffer list above.
#define WGL_ARB_render_texture_ENTRY_POINTS(X) \
    X(PFNWGLBINDTEXIMAGEARBPROC, wglBindTexImageARB) \
    X(PFNWGLRELEASETEXIMAGEARBPROC, wglReleaseTexImageARB) \
    X(PFNWGLSETPBUFFERATTRIBARBPROC, wglSetPbufferAttribARB)

// Buffer-object pointers, last in ALL_ENTRY_POINTS just as they are last in this list of lists.
#define GL_ARB_vertex_buffer_object_ENTRY_POINTS(X) \
    X(PFNGLBINDBUFFERARBPROC, glBindBufferARB) \
    X(PFNGLDELETEBUFFERSARBPROC, glDeleteBuffersARB) \
    X(PFNGLGENBUFFERSARBPROC, glGenBuffersARB) \
    X(PFNGLISBUFFERARBPROC, glIsBufferARB) \
    X(PFNGLBUFFERDATAARBPROC, glBufferDataARB) \
    X(PFNGLBUFFERSUBDATAARBPROC, glBufferSubDataARB) \
    X(PFNGLGETBUFFERSUBDATAARBPROC, glGetBufferSubDataARB) \
    X(PFNGLMAPBUFFERARBPROC, glMapBufferARB) \
    X(PFNGLUNMAPBUFFERARBPROC, glUnmapBufferARB) \
    X(PFNGLGETBUFFERPARAMETERIVARBPROC, glGetBufferParameterivARB) \
    X(PFNGLGETBUFFERPOINTERVARBPROC, glGetBufferPointervARB)

// Every pointer once (GL_ARB_fragment_program's are in GL_ARB_vertex_program's list).
#define ALL_ENTRY_POINTS(X) \
    GL_ARB_window_pos_ENTRY_POINTS(X) \
    GL_ARB_multisample_ENTRY_POINTS(X) \
    GL_ARB_multitexture_ENTRY_POINTS(X) \
    GL_ARB_texture_compression_ENTRY_POINTS(X) \
    GL_ARB_vertex_blend_ENTRY_POINTS(X) \
    GL_ARB_transpose_matrix_ENTRY_POINTS(X) \
    GL_ARB_vertex_program_ENTRY_POINTS(X) \
    GL_EXT_vertex_array_ENTRY_POINTS(X) \
    GL_EXT_compiled_vertex_array_ENTRY_POINTS(X) \
    GL_EXT_texture_object_ENTRY_POINTS(X) \
    GL_EXT_fog_coord_ENTRY_POINTS(X) \
    GL_EXT_secondary_color_ENTRY_POINTS(X) \
    GL_EXT_draw_range_elements_ENTRY_POINTS(X) \
    GL_EXT_multi_draw_arrays_ENTRY_POINTS(X) \
    GL_EXT_texture3D_ENTRY_POINTS(X) \
    GL_EXT_point_parameters_ENTRY_POINTS(X) \
    GL_ARB_point_parameters_ENTRY_POINTS(X) \
    GL_EXT_vertex_shader_ENTRY_POINTS(X) \
    GL_EXT_blend_minmax_ENTRY_POINTS(X) \
    GL_EXT_blend_func_separate_ENTRY_POINTS(X) \
    GL_EXT_stencil_two_side_ENTRY_POINTS(X) \
    GL_EXT_blend_color_ENTRY_POINTS(X) \
    GL_ATI_envmap_bumpmap_ENTRY_POINTS(X) \
    GL_ATI_fragment_shader_ENTRY_POINTS(X) \
    GL_ATI_vertex_array_object_ENTRY_POINTS(X) \
    GL_ATI_element_array_ENTRY_POINTS(X) \
    GL_ATI_vertex_attrib_array_object_ENTRY_POINTS(X) \
    GL_ATI_pn_triangles_ENTRY_POINTS(X) \
    GL_ATI_vertex_streams_ENTRY_POINTS(X) \
    GL_ATI_separate_stencil_ENTRY_POINTS(X) \
    GL_ATI_draw_buffers_ENTRY_POINTS(X) \
    GL_NV_occlusion_query_ENTRY_POINTS(X) \
    GL_SGIS_multitexture_ENTRY_POINTS(X) \
    GL_WIN_swap_hint_ENTRY_POINTS(X) \
    GL_KTX_buffer_region_ENTRY_POINTS(X) \
    WGL_EXT_extensions_string_ENTRY_POINTS(X) \
    WGL_EXT_swap_control_ENTRY_POINTS(X) \
    WGL_ARB_pixel_format_ENTRY_POINTS(X) \
    WGL_ARB_make_current_read_ENTRY_POINTS(X) \
    WGL_ARB_pbuffer_ENTRY_POINTS(X) \
    WGL_ARB_render_texture_ENTRY_POINTS(X) \
    GL_ARB_vertex_buffer_object_ENTRY_POINTS(X)

// --- Pointers ----------------------------------------------------------------

// In a namespace of their own: the system's OpenGL library exports functions
// of the same names.
namespace glext {
// Inline variables make each pointer a single object across every file that includes this header.
// The nullptr initializer is constant initialization, so a pointer is already null in code that
// runs before dynamic initialization.
#define GLEXT_DECLARE_POINTER(type, name) inline type name = nullptr;
// Expands to one definition per entry point in ALL_ENTRY_POINTS. A name that appears there twice
// becomes a redefinition error.
ALL_ENTRY_POINTS(GLEXT_DECLARE_POINTER)
#undef GLEXT_DECLARE_POINTER
} // namespace glext

using namespace glext;

// <GL/gl.h> also declares the GL_ARB_multitexture functions, which would make
// these names ambiguous: they name the pointers.
#define glActiveTextureARB glext::glActiveTextureARB
// Because these are macros, every later use of the name is rewritten, including one already
// written as glext::glActiveTextureARB. After this point, write the bare name.
#define glClientActiveTextureARB glext::glClientActiveTextureARB
#define glMultiTexCoord1dARB glext::glMultiTexCoord1dARB
#define glMultiTexCoord1dvARB glext::glMultiTexCoord1dvARB
#define glMultiTexCoord1fARB glext::glMultiTexCoord1fARB
#define glMultiTexCoord1fvARB glext::glMultiTexCoord1fvARB
#define glMultiTexCoord1iARB glext::glMultiTexCoord1iARB
#define glMultiTexCoord1ivARB glext::glMultiTexCoord1ivARB
#define glMultiTexCoord1sARB glext::glMultiTexCoord1sARB
#define glMultiTexCoord1svARB glext::glMultiTexCoord1svARB
#define glMultiTexCoord2dARB glext::glMultiTexCoord2dARB
#define glMultiTexCoord2dvARB glext::glMultiTexCoord2dvARB
#define glMultiTexCoord2fARB glext::glMultiTexCoord2fARB
#define glMultiTexCoord2fvARB glext::glMultiTexCoord2fvARB
#define glMultiTexCoord2iARB glext::glMultiTexCoord2iARB
#define glMultiTexCoord2ivARB glext::glMultiTexCoord2ivARB
#define glMultiTexCoord2sARB glext::glMultiTexCoord2sARB
#define glMultiTexCoord2svARB glext::glMultiTexCoord2svARB
#define glMultiTexCoord3dARB glext::glMultiTexCoord3dARB
#define glMultiTexCoord3dvARB glext::glMultiTexCoord3dvARB
#define glMultiTexCoord3fARB glext::glMultiTexCoord3fARB
#define glMultiTexCoord3fvARB glext::glMultiTexCoord3fvARB
#define glMultiTexCoord3iARB glext::glMultiTexCoord3iARB
#define glMultiTexCoord3ivARB glext::glMultiTexCoord3ivARB
#define glMultiTexCoord3sARB glext::glMultiTexCoord3sARB
#define glMultiTexCoord3svARB glext::glMultiTexCoord3svARB
#define glMultiTexCoord4dARB glext::glMultiTexCoord4dARB
#define glMultiTexCoord4dvARB glext::glMultiTexCoord4dvARB
#define glMultiTexCoord4fARB glext::glMultiTexCoord4fARB
#define glMultiTexCoord4fvARB glext::glMultiTexCoord4fvARB
#define glMultiTexCoord4iARB glext::glMultiTexCoord4iARB
#define glMultiTexCoord4ivARB glext::glMultiTexCoord4ivARB
#define glMultiTexCoord4sARB glext::glMultiTexCoord4sARB
// Only the ARB multitexture names get this treatment. Every other pointer is reached through the
// using-directive above, which works only while the GL header declares none of those names itself.
#define glMultiTexCoord4svARB glext::glMultiTexCoord4svARB

// --- Flags, in the order loadExtension tests them ----------------------------

inline unsigned char GL_ARB_window_pos_Flag = 0;
// Each flag is one shared byte, set to 1 only when loadExtension finds the name in the right
// string and resolves every entry point, and reset to 0 by resetExtensions. A name that is not in
// the table never touches a flag.
inline unsigned char GL_ARB_multisample_Flag = 0;
// initExtensions reads this flag to decide whether to log the maximum texture size and
// texture-unit count.
inline unsigned char GL_ARB_multitexture_Flag = 0;
inline unsigned char GL_ARB_texture_compression_Flag = 0;
inline unsigned char GL_ARB_vertex_blend_Flag = 0;
inline unsigned char GL_ARB_transpose_matrix_Flag = 0;
// When set, initExtensions logs vertex-attribute and program-matrix limits. Loading it also fills
// the shared program pointers.
inline unsigned char GL_ARB_vertex_program_Flag = 0;
// Its entry points are the shared program pointers, so they may already be non-null from the
// vertex program while this flag is still 0. Test this flag, not the pointers. When set,
// initExtensions logs three fragment-program limits.
inline unsigned char GL_ARB_fragment_program_Flag = 0;
// None of the flags from here through GL_ARB_texture_env_dot3_Flag has an entry-point list above.
// For a table entry with no entry points, the fetch loop runs zero times and the string test alone
// decides.
inline unsigned char GL_ARB_depth_texture_Flag = 0;
inline unsigned char GL_ARB_shadow_Flag = 0;
inline unsigned char GL_ARB_shadow_ambient_Flag = 0;
inline unsigned char GL_ARB_texture_border_clamp_Flag = 0;
inline unsigned char GL_ARB_texture_cube_map_Flag = 0;
inline unsigned char GL_ARB_texture_env_add_Flag = 0;
inline unsigned char GL_ARB_texture_env_combine_Flag = 0;
inline unsigned char GL_ARB_texture_env_crossbar_Flag = 0;
inline unsigned char GL_ARB_texture_env_dot3_Flag = 0;
// These EXT flags each pair with the entry-point list of the same name above, through
// GL_EXT_blend_func_separate_Flag.
inline unsigned char GL_EXT_vertex_array_Flag = 0;
inline unsigned char GL_EXT_compiled_vertex_array_Flag = 0;
inline unsigned char GL_EXT_texture_object_Flag = 0;
inline unsigned char GL_EXT_fog_coord_Flag = 0;
inline unsigned char GL_EXT_secondary_color_Flag = 0;
inline unsigned char GL_EXT_draw_range_elements_Flag = 0;
inline unsigned char GL_EXT_multi_draw_arrays_Flag = 0;
inline unsigned char GL_EXT_texture3D_Flag = 0;
inline unsigned char GL_EXT_point_parameters_Flag = 0;
// Separate from GL_EXT_point_parameters_Flag. Either, both or neither may be set, and each guards
// only its own pointer pair.
inline unsigned char GL_ARB_point_parameters_Flag = 0;
inline unsigned char GL_EXT_vertex_shader_Flag = 0;
inline unsigned char GL_EXT_blend_minmax_Flag = 0;
inline unsigned char GL_EXT_blend_func_separate_Flag = 0;
// None of the flags from GL_EXT_abgr_Flag through GL_EXT_stencil_wrap_Flag has an entry-point list
// above.
inline unsigned char GL_EXT_abgr_Flag = 0;
inline unsigned char GL_EXT_bgra_Flag = 0;
inline unsigned char GL_EXT_blend_subtract_Flag = 0;
inline unsigned char GL_EXT_clip_volume_hint_Flag = 0;
inline unsigned char GL_EXT_packed_pixels_Flag = 0;
inline unsigned char GL_EXT_rescale_normal_Flag = 0;
inline unsigned char GL_EXT_separate_specular_color_Flag = 0;
inline unsigned char GL_EXT_texgen_reflection_Flag = 0;
inline unsigned char GL_EXT_texture_cube_map_Flag = 0;
inline unsigned char GL_EXT_texture_compression_s3tc_Flag = 0;
inline unsigned char GL_EXT_texture_edge_clamp_Flag = 0;
inline unsigned char GL_EXT_texture_env_add_Flag = 0;
inline unsigned char GL_EXT_texture_env_combine_Flag = 0;
inline unsigned char GL_EXT_texture_env_dot3_Flag = 0;
inline unsigned char GL_EXT_texture_filter_anisotropic_Flag = 0;
inline unsigned char GL_EXT_stencil_wrap_Flag = 0;
// The stencil-two-side and blend-color flags each guard a one-pointer list.
inline unsigned char GL_EXT_stencil_two_side_Flag = 0;
inline unsigned char GL_EXT_blend_color_Flag = 0;
// Has no list above. initExtensions reads it to log GL_MAX_RECTANGLE_TEXTURE_SIZE_ARB.
inline unsigned char GL_EXT_texture_rectangle_Flag = 0;
// Each ATI flag from here through GL_ATI_draw_buffers_Flag guards the list of the same name.
inline unsigned char GL_ATI_envmap_bumpmap_Flag = 0;
inline unsigned char GL_ATI_fragment_shader_Flag = 0;
inline unsigned char GL_ATI_vertex_array_object_Flag = 0;
inline unsigned char GL_ATI_element_array_Flag = 0;
inline unsigned char GL_ATI_vertex_attrib_array_object_Flag = 0;
inline unsigned char GL_ATI_pn_triangles_Flag = 0;
inline unsigned char GL_ATI_vertex_streams_Flag = 0;
inline unsigned char GL_ATI_separate_stencil_Flag = 0;
inline unsigned char GL_ATI_draw_buffers_Flag = 0;
// The ATI and ATIX flags from here to GL_ATIX_vertex_shader_output_point_size_Flag have no list
// above.
inline unsigned char GL_ATI_texture_mirror_once_Flag = 0;
inline unsigned char GL_ATI_texture_float_Flag = 0;
inline unsigned char GL_ATI_texture_env_combine3_Flag = 0;
inline unsigned char GL_ATIX_texture_env_route_Flag = 0;
inline unsigned char GL_ATIX_vertex_shader_output_point_size_Flag = 0;
// The texgen-reflection and blend-square flags have no list, while the occlusion-query flag guards
// seven pointers.
inline unsigned char GL_NV_texgen_reflection_Flag = 0;
inline unsigned char GL_NV_blend_square_Flag = 0;
inline unsigned char GL_NV_occlusion_query_Flag = 0;
// Separate from GL_NV_occlusion_query_Flag and with no pointers of its own.
inline unsigned char GL_HP_occlusion_test_Flag = 0;
// The flags from here through GL_SGIS_texture_lod_Flag have no list above.
inline unsigned char GL_S3_s3tc_Flag = 0;
inline unsigned char GL_SGI_texture_edge_clamp_Flag = 0;
inline unsigned char GL_SGIS_generate_mipmap_Flag = 0;
inline unsigned char GL_SGIS_texture_border_clamp_Flag = 0;
inline unsigned char GL_SGIS_texture_lod_Flag = 0;
// Guards the sixty-seven SGIS pointers. It is independent of GL_ARB_multitexture_Flag, and the
// #defines above name only the ARB pointers.
inline unsigned char GL_SGIS_multitexture_Flag = 0;
// Swap-hint and buffer-region flags each guard a list from the middle of this header.
inline unsigned char GL_WIN_swap_hint_Flag = 0;
inline unsigned char GL_KTX_buffer_region_Flag = 0;
// No pointer list. loadExtension fetches the WGL string through ExtensionSource's
// wglGetExtensionsString whether or not this flag is set.
inline unsigned char WGL_ARB_extensions_string_Flag = 0;
// Guards glext::wglGetExtensionsStringEXT, which loadExtension does not call.
inline unsigned char WGL_EXT_extensions_string_Flag = 0;
// The WGL flags from here through WGL_ARB_render_texture_Flag each guard the list of the same
// name, so a known WGL extension needs both the WGL string test and every fetch to succeed.
inline unsigned char WGL_EXT_swap_control_Flag = 0;
inline unsigned char WGL_ARB_pixel_format_Flag = 0;
inline unsigned char WGL_ARB_make_current_read_Flag = 0;
inline unsigned char WGL_ARB_pbuffer_Flag = 0;
inline unsigned char WGL_ARB_render_texture_Flag = 0;
// The multisample and float pixel-format flags have no list above.
inline unsigned char WGL_ARB_multisample_Flag = 0;
inline unsigned char WGL_ATI_pixel_format_float_Flag = 0;
// Guards the buffer-object list, the last one in ALL_ENTRY_POINTS.
inline unsigned char GL_ARB_vertex_buffer_object_Flag = 0;
// Separate from GL_EXT_texture_rectangle_Flag. initExtensions checks only the EXT flag before
// logging the rectangle limit.
inline unsigned char GL_NV_texture_rectangle_Flag = 0;
// The point-sprite, color-matrix and shadow-funcs flags have no list above.
inline unsigned char GL_ARB_point_sprite_Flag = 0;
inline unsigned char GL_SGI_color_matrix_Flag = 0;
inline unsigned char GL_EXT_shadow_funcs_Flag = 0;

// --- Loading -----------------------------------------------------------------

// Whole-word search of name in a blank-separated extension string.
bool hasExtension(const char* extensionString, const char* name);

// Tests one extension and fetches its entry points; sets its flag on success.
// An unknown name is true when either extension string holds it.
bool loadExtension(const char* name);

// Loads the built-in request list and logs the results and a few limits.
void initExtensions();

// Where the loader reads the extension strings and entry points.
struct ExtensionSource {
    // Called once per loadExtension. If it is null or returns null, every GL string test fails, so
    // a known GL extension fails and an unknown name depends on the WGL string alone.
    const char* (*glExtensions)();                           // the OpenGL extension string
    // Called with platform::currentDC() on each loadExtension. In the default source it comes from
    // getProcAddress when the source is built, and loadExtension builds a fresh default on every
    // call unless a source is injected.
    PFNWGLGETEXTENSIONSSTRINGARBPROC wglGetExtensionsString; // null when absent
    // If this is null, or returns null for a needed name, every known extension with at least one
    // entry point fails. An entry with zero entry points still succeeds on its string test. For
    // example, a source whose lookup always returns null can still set the flag of an extension
    // whose table entry lists no functions.
    void* (*getProcAddress)(const char* name);
};

// The platform's: the GL extension string with what the layer provides,
// wglGetExtensionsStringARB as fetched now, platform::getProcAddress.
ExtensionSource defaultExtensionSource();

// Replaces the source (tests); null goes back to the platform's.
void setExtensionSource(const ExtensionSource* source);

// Every flag back to 0, every pointer back to null.
void resetExtensions();
