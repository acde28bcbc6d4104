; The scene segment's own shaders, loaded by its Scene effect.

; The glow shells round a mesh: added onto the frame, no depth written.
Shader {
	Name	"scene.glow"
	Blend {
		Enable	yes
		Src	ONE
		Dst	ONE
	}
	ZBuffer {
		Enable	yes
		Write	no
		Function	LEQUAL
	}
}

; The copies of a zoom trail: added, faint by their colour, no depth written.
Shader {
	Name	"scene.trail"
	Lighting	no
	Blend {
		Enable	yes
		Src	ONE
		Dst	ONE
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
