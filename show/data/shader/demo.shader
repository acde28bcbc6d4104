; The sample show's pictures and shaders.
; Pictures are found in data/art/ and data/fnt/ (or the same entries of the
; data archive).

; ---- Pictures ----------------------------------------------------------

; The overlay font: 16 by 16 cells of 32 by 32 texels, '!' in the first.
Image {
	Type	2D
	Format	RGBA
	Name	"font.png"
	Alias	"7zo_viruzev-font"
	State {
		Wrap	CLAMP_EDGE_S_CLAMP_EDGE_T
		Filter	LINEAR
		Mipmap	LINEAR
	}
}

; Colour waves that tile.
Image {
	Type	2D
	Format	RGB
	Name	"plasma.tga"
	Alias	"plasma"
	State {
		Wrap	WRAP_S_WRAP_T
		Filter	LINEAR
		Mipmap	LINEAR_LINEAR
	}
}

; A white glow, alpha fading outwards.
Image {
	Type	2D
	Format	RGBA
	Name	"flare.png"
	Alias	"flare"
	State {
		Wrap	CLAMP_EDGE_S_CLAMP_EDGE_T
		Filter	LINEAR
		Mipmap	LINEAR
	}
}

; Bevelled tiles with transparent gaps, tiling.
Image {
	Type	2D
	Format	RGBA
	Name	"tiles.tga"
	Alias	"tiles"
	State {
		Wrap	WRAP_S_WRAP_T
		Filter	NEAREST
		Mipmap	NEAREST
	}
}

; ---- Shaders -----------------------------------------------------------

; The plasma, unlit, in its own colours whatever colour was set before.
Shader {
	Name	"plasma"
	Lighting	no
	Material {
		Enable	no
		Diffuse	1 1 1 1
	}
	Texture {
		Image	"plasma"
	}
}

; The glow added onto the picture.
Shader {
	Name	"flare.additive"
	Lighting	no
	Blend {
		Enable	yes
		Src	SRC_ALPHA
		Dst	ONE
	}
	Texture {
		Image	"flare"
	}
}

; The tiles over the picture, their gaps cut out.
Shader {
	Name	"tiles.cutout"
	Lighting	no
	Alpha {
		Enable	yes
		Function	GREATER
		Reference	0.5
	}
	Cull {
		Enable	no
	}
	Texture {
		Image	"tiles"
	}
}

; ---- Render targets and programs of the effects -------------------------

; What the post-processing passes draw into, then read back as a picture.
PBuffer {
	Size	512 512
	Name	"fx"
	Alias	"fx"
	State {
		Wrap	CLAMP_EDGE_S_CLAMP_EDGE_T
		Filter	LINEAR
		Mipmap	LINEAR
	}
}

; The post-processing pass: the picture tinted by local 0, lifted by local 1,
; faded by the vertex colour.
Program {
	Type	FRAGMENT
	Name	"fx.tint"
	!!ARBfp1.0
	PARAM tint = program.local[0];
	PARAM lift = program.local[1];
	TEMP c;
	TEX c, fragment.texcoord[0], texture[0], 2D;
	MUL c, c, tint;
	ADD c.xyz, c, lift;
	MUL result.color, c, fragment.color;
	END
}

; ---- Second part ---------------------------------------------------------

Include "data\shader\effects.shader"
Include "data\shader\lighting.shader"
Include "data\shader\specials.shader"
