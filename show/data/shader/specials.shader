; The specials segment's images, program and shaders. Included from the demo's
; shader script, so that the lens-flare images are there when the demo looks
; them up at start-up.

; The six lens-flare images: glow, ring, star, hexagon, disc and halo.
Image {
	Type	2D
	Format	RGBA
	Name	"lensflare1.png"
	Alias	"sg_lensflare_1"
	State {
		Wrap	CLAMP_EDGE_S_CLAMP_EDGE_T
		Filter	LINEAR
		Mipmap	LINEAR
	}
}

Image {
	Type	2D
	Format	RGBA
	Name	"lensflare2.png"
	Alias	"sg_lensflare_2"
	State {
		Wrap	CLAMP_EDGE_S_CLAMP_EDGE_T
		Filter	LINEAR
		Mipmap	LINEAR
	}
}

Image {
	Type	2D
	Format	RGBA
	Name	"lensflare3.png"
	Alias	"sg_lensflare_3"
	State {
		Wrap	CLAMP_EDGE_S_CLAMP_EDGE_T
		Filter	LINEAR
		Mipmap	LINEAR
	}
}

Image {
	Type	2D
	Format	RGBA
	Name	"lensflare4.png"
	Alias	"sg_lensflare_4"
	State {
		Wrap	CLAMP_EDGE_S_CLAMP_EDGE_T
		Filter	LINEAR
		Mipmap	LINEAR
	}
}

Image {
	Type	2D
	Format	RGBA
	Name	"lensflare5.png"
	Alias	"sg_lensflare_5"
	State {
		Wrap	CLAMP_EDGE_S_CLAMP_EDGE_T
		Filter	LINEAR
		Mipmap	LINEAR
	}
}

Image {
	Type	2D
	Format	RGBA
	Name	"lensflare6.png"
	Alias	"sg_lensflare_6"
	State {
		Wrap	CLAMP_EDGE_S_CLAMP_EDGE_T
		Filter	LINEAR
		Mipmap	LINEAR
	}
}

; The volume light's shells: each vertex pushed out along its normal by
; local 0, lit from the emitter at local 1 (both in the mesh's frame).
Program {
	Type	VERTEX
	Name	"ScaleAlongNormalVP"
	!!ARBvp1.0
	PARAM mvp[4] = { state.matrix.mvp };
	PARAM scale = program.local[0];
	PARAM light = program.local[1];
	PARAM k = { 0.0, 0.6, 0.4, 1.0 };
	TEMP p, l, d;
	MAD p.xyz, vertex.normal, scale, vertex.position;
	MOV p.w, vertex.position.w;
	DP4 result.position.x, mvp[0], p;
	DP4 result.position.y, mvp[1], p;
	DP4 result.position.z, mvp[2], p;
	DP4 result.position.w, mvp[3], p;
	SUB l.xyz, light, p;
	DP3 l.w, l, l;
	RSQ l.w, l.w;
	MUL l.xyz, l, l.w;
	DP3 d.x, l, vertex.normal;
	MAX d.x, d.x, k.x;
	MAD d.x, d.x, k.y, k.z;
	MUL result.color.xyz, vertex.color, d.x;
	MOV result.color.w, vertex.color.w;
	END
}

; The metaballs: a glossy blue-violet surface.
Shader {
	Name	"specials.blob"
	Material {
		Enable	yes
		Ambient	0.1 0.05 0.2 1
		Diffuse	0.35 0.4 1 1
		Specular	1 1 1 1
		Shininess	60
	}
}

; The volume light's shells: added onto the frame, not culled, no depth written.
Shader {
	Name	"specials.shell"
	Lighting	no
	Blend {
		Enable	yes
		Src	SRC_ALPHA
		Dst	ONE
	}
	Cull {
		Enable	no
	}
	ZBuffer {
		Enable	yes
		Write	no
		Function	LEQUAL
	}
}

; The sun's own glow: the flare picture added, no depth written.
Shader {
	Name	"specials.sun"
	Lighting	no
	Blend {
		Enable	yes
		Src	SRC_ALPHA
		Dst	ONE
	}
	ZBuffer {
		Enable	yes
		Write	no
		Function	LEQUAL
	}
	Texture {
		Image	"flare"
	}
}
