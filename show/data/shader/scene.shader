; The scene segment's own shaders, loaded by its Scene effect.

; The glow shells round a mesh: their specular light added onto the frame,
; no depth written. The shells track the glow colour in their specular
; only: a black material keeps the ambient and diffuse light of the mesh's
; own material from being added once per shell, which burns the ring out.
Shader {
	Name	"scene.glow"
	Material {
		Enable	yes
		Ambient	0 0 0 1
		Diffuse	0 0 0 1
		Specular	0 0 0 1
		Shininess	30
	}
	Blend {
		Enable	yes
		Lighting	yes
		Src	ONE
		Dst	ONE
	}
	ZBuffer {
		Enable	yes
		Write	no
		Function	LEQUAL
	}
}

; The copies of a zoom trail: added at a quarter of their colour, no depth written.
Shader {
	Name	"scene.trail"
	Lighting	no
	Blend {
		Enable	yes
		Src	CONSTANT_COLOR
		Dst	ONE
		BlendColor	0.25 0.25 0.25 1
	}
	ZBuffer {
		Enable	yes
		Write	no
		Function	LEQUAL
	}
}

; The flares: added onto the frame, no depth written, so none hides another.
Shader {
	Name	"scene.flare"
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

; The generated torus's own surface: a shiny material.
Shader {
	Name	"torus"
	Material {
		Enable	yes
		Ambient	0.1 0.1 0.12 1
		Diffuse	0.5 0.5 0.55 1
		Specular	0.8 0.8 0.8 1
		Shininess	40
	}
}
