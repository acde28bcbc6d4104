; The shadow segment's own shaders, loaded by its Scene effects: the
; materials of the generated floor slab and block.

; A pale stone floor, no highlight, so the shadows read clearly.
Shader {
	Name	"shadows.slab"
	Material {
		Enable	yes
		Ambient	0.55 0.55 0.5 1
		Diffuse	0.8 0.78 0.72 1
		Specular	0 0 0 1
		Shininess	1
	}
}

; Red lacquered blocks.
Shader {
	Name	"shadows.block"
	Material {
		Enable	yes
		Ambient	0.35 0.08 0.06 1
		Diffuse	0.85 0.2 0.12 1
		Specular	0.5 0.5 0.5 1
		Shininess	30
	}
}
