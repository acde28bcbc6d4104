; The per-pixel lighting models' shaders, looked up by name by the
; PerPixelLighting and PerPixelBumpMapLighting roots.
;
; A point light's pass hands every vertex its place in the light's sphere:
; (s, t) on unit 0 and r on unit 1, each 0..1 across the sphere, the facing
; N.L as the vertex colour and the light colour as unit 1's environment
; colour. A spot light's pass hands the vertex in the light's frame on
; unit 0, scaled so that s/r and t/r reach 1 at the cone's edge.

; ---- Maps -----------------------------------------------------------------

; 1 - (x^2 + y^2) across the sphere; its combiner is the fixed-function
; fall-back: attenuation times N.L.
Image {
	Type	2D
	Format	RGB
	Name	"attenuation.png"
	Alias	"lighting.attenuation"
	State {
		Wrap	CLAMP_EDGE_S_CLAMP_EDGE_T
		Filter	LINEAR
		Mipmap	LINEAR
		Apply {
			Mode	COMBINE
			Func.RGB	MODULATE
			Src0.RGB	TEXTURE
			Src1.RGB	PRIMARY_COLOR
		}
	}
}

; z^2 along the sphere, taken off the first map.
Image {
	Type	1D
	Format	RGB
	Name	"attenuation_z.png"
	Alias	"lighting.attenuation.z"
	State {
		Wrap	CLAMP_EDGE_S_CLAMP_EDGE_T
		Filter	LINEAR
		Mipmap	LINEAR
		Apply {
			Mode	COMBINE
			Func.RGB	SUBTRACT
			Src0.RGB	PREVIOUS
			Src1.RGB	TEXTURE
		}
	}
}

; The cone's cross-section.
Image {
	Type	2D
	Format	RGB
	Name	"spot.png"
	Alias	"lighting.spot"
	State {
		Wrap	CLAMP_EDGE_S_CLAMP_EDGE_T
		Filter	LINEAR
		Mipmap	LINEAR
	}
}

; Rounded studs on a grid, as tangent-space normals.
Image {
	Type	2D
	Format	RGB
	Name	"bumps.png"
	Alias	"lighting.bumps"
	State {
		Wrap	WRAP_S_WRAP_T
		Filter	LINEAR
		Mipmap	LINEAR_LINEAR
	}
}

; ---- Programs -------------------------------------------------------------

; Point light: the sphere's attenuation, the facing and the light colour.
Program {
	Type	FRAGMENT
	Name	"lighting.point"
	!!ARBfp1.0
	TEMP	across, along, light;
	TEX	across, fragment.texcoord[0], texture[0], 2D;
	TEX	along, fragment.texcoord[1], texture[1], 1D;
	SUB_SAT	light, across, along;
	MUL	light, light, fragment.color;
	MUL	result.color, light, state.texenv[1].color;
	END
}

; Spot light: the cone's cross-section at s/r, t/r, only in front of the light.
Program {
	Type	FRAGMENT
	Name	"lighting.spot"
	!!ARBfp1.0
	PARAM	half = {0.5, 0.5, 0, 0};
	PARAM	zero = {0, 0, 0, 0};
	TEMP	at, cone, front;
	RCP	at.w, fragment.texcoord[0].z;
	MUL	at.xy, fragment.texcoord[0], at.w;
	MAD	at.xy, at, half, half;
	TEX	cone, at, texture[0], 2D;
	SLT	front.x, zero.x, fragment.texcoord[0].z;
	MUL	cone, cone, front.x;
	MUL	cone, cone, fragment.color;
	MUL	result.color, cone, state.texenv[1].color;
	END
}

; Bump map: the light and eye positions in the object's frame come in
; locals 0 and 1; out go the light and half vectors in tangent space
; (texture coordinates 1 and 2) and the light vector itself (3).
Program {
	Type	VERTEX
	Name	"lighting.bump.vertex"
	!!ARBvp1.0
	PARAM	mvp[4] = { state.matrix.mvp };
	PARAM	light = program.local[0];
	PARAM	eye = program.local[1];
	TEMP	toLight, toEye, halfway, size;
	DP4	result.position.x, mvp[0], vertex.position;
	DP4	result.position.y, mvp[1], vertex.position;
	DP4	result.position.z, mvp[2], vertex.position;
	DP4	result.position.w, mvp[3], vertex.position;
	MOV	result.color, vertex.color;
	MOV	result.texcoord[0], vertex.texcoord[0];
	SUB	toLight, light, vertex.position;
	SUB	toEye, eye, vertex.position;
	MOV	result.texcoord[3], toLight;
	DP3	result.texcoord[1].x, vertex.texcoord[1], toLight;
	DP3	result.texcoord[1].y, vertex.texcoord[2], toLight;
	DP3	result.texcoord[1].z, vertex.normal, toLight;
	DP3	size.x, toLight, toLight;
	RSQ	size.x, size.x;
	MUL	toLight, toLight, size.x;
	DP3	size.x, toEye, toEye;
	RSQ	size.x, size.x;
	MUL	toEye, toEye, size.x;
	ADD	halfway, toLight, toEye;
	DP3	result.texcoord[2].x, vertex.texcoord[1], halfway;
	DP3	result.texcoord[2].y, vertex.texcoord[2], halfway;
	DP3	result.texcoord[2].z, vertex.normal, halfway;
	END
}

; Bump map: local 1 is the light colour, local 2 the inverse squared radii
; (local 0.x holds 1). Diffuse times the surface colour, plus a highlight,
; both fading to 0 at the light's sphere and where the light is behind the
; surface.
Program {
	Type	FRAGMENT
	Name	"lighting.bump.fragment"
	!!ARBfp1.0
	PARAM	reach = program.local[0];
	PARAM	colour = program.local[1];
	PARAM	falloff = program.local[2];
	PARAM	expand = {2, 2, 2, 0};
	PARAM	shine = {0.6, 8, 0, 32};
	TEMP	normal, toLight, halfway, size, diffuse, highlight, fade;
	TEX	normal, fragment.texcoord[0], texture[0], 2D;
	MAD	normal.xyz, normal, expand, -reach.x;
	DP3	size.x, normal, normal;
	RSQ	size.x, size.x;
	MUL	normal.xyz, normal, size.x;
	DP3	size.x, fragment.texcoord[1], fragment.texcoord[1];
	RSQ	size.x, size.x;
	MUL	toLight.xyz, fragment.texcoord[1], size.x;
	DP3	size.x, fragment.texcoord[2], fragment.texcoord[2];
	RSQ	size.x, size.x;
	MUL	halfway.xyz, fragment.texcoord[2], size.x;
	DP3_SAT	diffuse.x, normal, toLight;
	DP3_SAT	highlight.x, normal, halfway;
	POW	highlight.x, highlight.x, shine.w;
	MUL	size, fragment.texcoord[3], fragment.texcoord[3];
	DP3	fade.x, size, falloff;
	SUB_SAT	fade.x, reach.x, fade.x;
	MUL_SAT	fade.y, toLight.z, shine.y;
	MUL	fade.x, fade.x, fade.y;
	MUL	diffuse, fragment.color, diffuse.x;
	MAD	diffuse, highlight.x, shine.x, diffuse;
	MUL	diffuse, diffuse, fade.x;
	MUL	result.color, diffuse, colour;
	END
}

; ---- Shaders --------------------------------------------------------------

Shader {
	Name	"PerPixelPointLightShader"
	Lighting	no
	Texture {
		Image	"lighting.attenuation.z"
		TexUnit	UNIT1
	}
	Texture {
		Image	"lighting.attenuation"
		TexUnit	UNIT0
	}
	Fragment {
		Enable	yes
		Name	"lighting.point"
	}
}

Shader {
	Name	"PerPixelSpotLightShader"
	Lighting	no
	Texture {
		Image	"lighting.spot"
		TexUnit	UNIT0
	}
	Fragment {
		Enable	yes
		Name	"lighting.spot"
	}
}

Shader {
	Name	"PerPixelBumpMapShader"
	Lighting	no
	Texture {
		Image	"lighting.bumps"
		TexUnit	UNIT0
	}
	Vertex {
		Enable	yes
		Name	"lighting.bump.vertex"
	}
	Fragment {
		Enable	yes
		Name	"lighting.bump.fragment"
	}
}
